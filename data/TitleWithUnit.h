#pragma once

// A parameter's title as every screen shows it: the title, then its unit in parentheses when it
// has one ("Rotação (rpm)", "Injetor 1").

#include <QString>

QString TitleWithUnit(const QString& titulo, const QString& unidade);
