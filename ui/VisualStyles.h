#pragma once

// The visual styles: application-wide style sheets chosen by name.

#include <QColor>
#include <QString>
#include <QStringList>

inline constexpr const char* kEstiloGlossy = "Glossy";

// Names of all registered styles, in the order the style choice lists them.
QStringList StyleNames();
// The style in force; "Windows" until another is chosen.
QString ActiveStyleName();
// Switches the whole application to the style; false (style in force kept) for an unknown name.
bool SetActiveStyle(const QString& name);
// Whether the screens load the white variants of their button pictures.
bool ActiveStyleIsGlossy();
// The active style's window colour (background of ticked parameter rows).
QColor ActiveStyleWindowColour();
// Text colour of ticked parameter rows.
QColor ActiveStyleTickedColour();
