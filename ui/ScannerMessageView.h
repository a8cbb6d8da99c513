#pragma once

// How a screen that holds a session shows the scanner's messages: without button texts in a
// window that stays on top until the scanner removes it (nothing is answered), with one or two
// button texts as a dialog whose choice is answered.

#include "session/ScannerMessages.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

struct MessageAnswer {
    bool send = false;
    // The button code to answer; without one the codec's last answer code goes out again.
    std::optional<int> resp;
};

// Whether a message with buttons also closes the window of an earlier one without buttons.
enum class WindowRule { ReplaceAlways, ReplaceOnlyWindow };

// A message without buttons stays in `window`, replacing any window held there.
MessageAnswer PresentScannerMessage(const QString& caption, const ScannerMessageTexts& t,
                                    const ScannerMessage& m, QPointer<QWidget>& window,
                                    WindowRule rule = WindowRule::ReplaceAlways);

// Shows text in `window`, a window without buttons that stays on top, replacing any window held
// there.
void ShowMessageWindow(QPointer<QWidget>& window, const QString& caption, const QString& text);

// Closes and frees the window of a message without buttons, if one is up.
void RemoveMessageWindow(QPointer<QWidget>& window);
