// Scanner detection on the main window: the detection object does the work; the window gives it
// the tile area, the status bar and the recording download.
#include "shell/TfrmMotrix3.h"

#include "data/TDiagFLX.h"
#include "data/TextTable.h"
#include "link/TFrame.h"
#include "link/TSerial.h"
#include "shell/scanner/ScannerDetection.h"
#include "shell/scanner/StatusBarTexts.h"
#include "ui/ShellGlobals.h"

#include <QLabel>
#include <QScrollArea>

void TfrmMotrix3::CreateDetection() {
    FDetection = new ScannerDetection(*Serial, *Frame, *DiagFLX, Lang->siLangDispatcher, this);
    FDetection->Download = [this] { LeVLM(); };
    FDetection->SetTilesEnabled = [this](bool on) { ScrollBox->setEnabled(on); };
    FDetection->MostraStatus = [this] { MostraStatus(); };
    FDetection->StatusNotice = [this](const QString& text) { SBPanels[4]->setText(text); };
    TmrRead = FDetection->TmrRead();
}

void TfrmMotrix3::USBIn() {
    FDetection->USBIn();
}

void TfrmMotrix3::USBOut() {
    FDetection->USBOut();
}

void TfrmMotrix3::TmrReadTimer() {
    FDetection->TmrReadTimer();
}

void TfrmMotrix3::LeZentiq() {
    FDetection->LeZentiq();
}

void TfrmMotrix3::MostraStatus() {
    const StatusTexts texts =
        MakeStatusTexts(DiagFLX->nrSerie(), DiagFLX->BTCommPort(), Frame->ServicePack(),
                        Frame->VersaoFirmware(), [](const QString& key) { return LangText(key); });
    FillStatusBar(SBPanels, texts);
    // The styles colour the status bar's labels, which would hide the palette's red or green.
    SBPanels[1]->setStyleSheet(
        QStringLiteral("color: %1; font-weight: bold;").arg(texts.bluetoothColour.name()));
}
