// "Executar diagnóstico" on an adapter tile: the main window hands the vehicle and the adapter to
// the diagnosis screen, which app/ connects.
#include "shell/TfrmMotrix3.h"

#include "data/MessageDlg.h"
#include "data/TextTable.h"
#include "link/ScannerHold.h"
#include "recorder/io/RecorderActions.h"
#include "shell/scanner/ScannerDetection.h"

void TfrmMotrix3::ExecutaDiagnostico(const TAdaptadorSelecao& selecao) {
    if (RecorderRunning() || ScannerHold::Held() || (FDetection != nullptr && FDetection->Busy())) {
        MessageDlgEx(LangText(QStringLiteral("IDS_0")), LangText(QStringLiteral("DIAG_OCUPADO")),
                     mtInformation, {LangText(QStringLiteral("IDS_27"))}, 1, 1);
        return;
    }
    TDiagInputs inputs;
    inputs.id_montadora = id_montadora;
    inputs.id_grupomodelo = id_grupomodelo;
    inputs.id_modelo = id_modelo;
    inputs.id_sistema = id_sistema;
    inputs.cAdaptador = selecao.cAdaptador;
    inputs.codigoModeloDiag = selecao.codigoModeloDiag;
    inputs.progMultiplex = selecao.progMultiplex;
    inputs.adaptadorimagem = selecao.adaptadorimagem;
    inputs.titulo = selecao.titulo;
    Q_EMIT DiagnosticoRequested(inputs);
}

void TfrmMotrix3::ConnectDiagnosis(
    std::function<void(QWidget* parent, const TDiagInputs&)> openDiagnosis) {
    connect(
        this, &TfrmMotrix3::DiagnosticoRequested, this,
        [this, open = std::move(openDiagnosis)](const TDiagInputs& inputs) { open(this, inputs); });
}
