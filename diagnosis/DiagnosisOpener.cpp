/*
 * Reads the serial-debug range from the configuration file and runs the diagnosis screen as a
 * stack object, so the screen, its reader and its hold on the port are torn down when
 * OpenDiagnosis leaves.
 */
#include "diagnosis/DiagnosisOpener.h"

#include "data/DataRoot.h"
#include "link/TFrame.h"
#include "link/TSerial.h"
#include "ui/FullScreen.h"
#include "ui/ShellGlobals.h"

#include <QDir>
#include <QSettings>

ServiceRange ReadServiceRange() {
    const QSettings ini(QDir(DataRoot()).filePath(QStringLiteral("motrix3.ini")),
                        QSettings::IniFormat);
    ServiceRange range;
    bool lowOk = false, highOk = false;
    range.low = ini.value(QStringLiteral("ServiceRange/Low")).toLongLong(&lowOk);
    range.high = ini.value(QStringLiteral("ServiceRange/High")).toLongLong(&highOk);
    // The range counts as set only when both keys parse as numbers; a missing key fails the
    // conversion too.
    range.set = lowOk && highOk;
    return range;
}

void OpenDiagnosis(QWidget* parent, const TDiagInputs& inputs) {
    if (Serial == nullptr || Frame == nullptr)
        return;
    TfrmDiag screen(*Serial, *Frame, parent);
    screen.SerialDebugRange = ReadServiceRange();
    screen.SetInputs(inputs);
    screen.setWindowModality(Qt::ApplicationModal);
    ExecFullScreen(screen, parent);
}
