/*
 * Shows scanner messages. Those without button texts go into a window held by the caller, which
 * ShowMessageWindow replaces and RemoveMessageWindow closes. Those with buttons run a modal
 * dialog, and the chosen button code is returned for answering.
 */
#include "ui/ScannerMessageView.h"

#include "data/MessageDlg.h"

void RemoveMessageWindow(QPointer<QWidget>& window) {
    if (window) {
        window->close();
        // QPointer turns null once the widget is destroyed, so a window already gone is skipped.
        delete window.data();
    }
    window = nullptr;
}

void ShowMessageWindow(QPointer<QWidget>& window, const QString& caption, const QString& text) {
    RemoveMessageWindow(window);
    window = ShowMessageForm(caption, text, mtInformation);
    if (window) {
        window->setWindowFlag(Qt::WindowStaysOnTopHint, true);
        window->show();
        window->raise();
    }
}

MessageAnswer PresentScannerMessage(const QString& caption, const ScannerMessageTexts& t,
                                    const ScannerMessage& m, QPointer<QWidget>& window,
                                    WindowRule rule) {
    const bool buttons = !t.btn1.isEmpty() || !t.btn2.isEmpty();
    // With ReplaceOnlyWindow, a message with buttons leaves an earlier window without buttons on
    // screen.
    if (!buttons || rule == WindowRule::ReplaceAlways)
        RemoveMessageWindow(window);
    MessageAnswer answer;
    if (!buttons) {
        ShowMessageWindow(window, caption, t.msg);
        return answer;
    }
    answer.send = true;
    if (!t.btn1.isEmpty() && !t.btn2.isEmpty()) {
        // A result of 1 or 2 picks the message's btn1 or btn2 code. Any other result leaves resp
        // empty while send is still true.
        const int pressed = MessageDlgEx(caption, t.msg, mtInformation, {t.btn1, t.btn2}, 0, 0);
        if (pressed == 1)
            answer.resp = m.btn1;
        else if (pressed == 2)
            answer.resp = m.btn2;
    } else {
        // With a single button text, that button's code is answered whatever the dialog returns.
        MessageDlgEx(caption, t.msg, mtInformation, {t.btn1.isEmpty() ? t.btn2 : t.btn1}, 0, 0);
        answer.resp = t.btn1.isEmpty() ? m.btn2 : m.btn1;
    }
    return answer;
}
