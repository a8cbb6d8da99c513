#pragma once

// Shows a screen modally over the whole screen its parent is on, also without a window manager
// (which would otherwise leave it at its own size).

class QDialog;
class QWidget;

int ExecFullScreen(QDialog& screen, const QWidget* over);
