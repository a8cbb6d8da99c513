#pragma once

// Opens the automatic search screen full screen and application-modal for one entry, and
// returns when the user has left it.

#include "ui/BuscaAutomatica.h"

#include <QList>

class QWidget;

void OpenBuscaAutomatica(QWidget* parent, const QList<TBuscaAutomatica>& entries, int index);
