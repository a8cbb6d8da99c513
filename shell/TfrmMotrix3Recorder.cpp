// The recorder's actions as the main window starts them: the download after an identification,
// "Programar VLM" on an adapter tile, and the recordings tile.
#include "shell/TfrmMotrix3.h"

#include "link/TFrame.h"
#include "link/TSerial.h"
#include "recorder/io/RecorderActions.h"
#include "shell/scanner/ScannerDetection.h"
#include "ui/ShellGlobals.h"

void TfrmMotrix3::LeVLM() {
    RunRecordingDownload(*Serial, *Frame, this);
}

void TfrmMotrix3::ProgramaVLM(const TAdaptadorSelecao& selecao) {
    // The identification's exchanges hold the scanner; the user hears so at once.
    if (FDetection != nullptr && FDetection->Busy()) {
        ReportScannerInUse();
        return;
    }
    ProgrammingSelection selection;
    selection.id_sistema = id_sistema;
    selection.id_modelo = id_modelo;
    selection.codigoModeloDiag = selecao.codigoModeloDiag;
    selection.progMultiplex = selecao.progMultiplex;
    if (const TparametroFrame* parametros = ParametroFrame())
        selection.ticked = parametros->lv->CheckedCodes();
    // A recording still on the scanner is downloaded as after an identification: tile area
    // disabled meanwhile, status bar refreshed afterwards.
    RunRecorderProgramming(*Serial, *Frame, selection, this, [this] {
        if (FDetection != nullptr)
            FDetection->RunDownload();
        else
            LeVLM();
    });
}

void TfrmMotrix3::ConnectRecorder(std::function<void(QWidget* parent)> openStoredRecording) {
    if (FRecorderConnected)
        return;
    FRecorderConnected = true;
    connect(this, &TfrmMotrix3::ProgramarVLMRequested, this, &TfrmMotrix3::ProgramaVLM);
    if (openStoredRecording)
        connect(this, &TfrmMotrix3::GraficoVLMRequested, this,
                [this, open = std::move(openStoredRecording)] { open(this); });
}
