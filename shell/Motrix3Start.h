#pragma once

// The program's start: single copy, splash, the windows in order, the message loop.

#include "ui/BuscaAutomatica.h"
#include "ui/DiagInputs.h"

#include <functional>

class QWidget;

// Runs the program; the process's exit code. openStoredRecording is what the recordings tile
// does: the open dialog on the recordings folder and the viewer. openDiagnosis is what an
// adapter tile's "Executar diagnóstico" does; openBuscaAutomatica what a system-kind tile does.
int RunMotrix3(int argc, char** argv, std::function<void(QWidget* parent)> openStoredRecording = {},
               std::function<void(QWidget* parent, const TDiagInputs&)> openDiagnosis = {},
               std::function<void(QWidget* parent, const QList<TBuscaAutomatica>&, int)>
                   openBuscaAutomatica = {});
