/*
 * Does nothing unless both Serial and Frame exist; otherwise it builds the screen on the stack
 * from them, passes the entries and index, and runs it full screen.
 */
#include "search/SearchOpener.h"

#include "search/TfrmDiag2.h"
#include "ui/FullScreen.h"
#include "ui/ShellGlobals.h"

void OpenBuscaAutomatica(QWidget* parent, const QList<TBuscaAutomatica>& entries, int index) {
    if (Serial == nullptr || Frame == nullptr)
        return;
    TfrmDiag2 screen(*Serial, *Frame, parent);
    screen.BuscasAutomaticas = entries;
    screen.id_sis = index;
    screen.setWindowModality(Qt::ApplicationModal);
    ExecFullScreen(screen, parent);
}
