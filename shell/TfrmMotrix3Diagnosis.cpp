// "Executar diagnóstico" on an adapter tile: the main window hands the vehicle and the adapter to
// the diagnosis screen, which app/ connects.
#include "shell/TfrmMotrix3.h"

#include "data/MessageDlg.h"
#include "data/TextTable.h"
#include "link/ScannerHold.h"
#include "recorder/io/RecorderActions.h"
#include "shell/NavigationRules.h"
#include "shell/scanner/ScannerDetection.h"

// Shows the "scanner busy" information dialog; diagnosis, automatic search and VLM programming all
// show it when they refuse to start.
void TfrmMotrix3::ReportScannerInUse() {
    MessageDlgEx(LangText(QStringLiteral("IDS_0")), LangText(QStringLiteral("DIAG_OCUPADO")),
                 mtInformation, {LangText(QStringLiteral("IDS_27"))}, 1, 1);
}

// The scanner counts as busy while the recorder runs, while ScannerHold is taken (RunUpdateWizard
// takes it), or while detection reports Busy. FDetection is checked for null because it exists
// only after CreateDetection.
bool TfrmMotrix3::ScannerInUse() const {
    return RecorderRunning() || ScannerHold::Held() ||
           (FDetection != nullptr && FDetection->Busy());
}

// Reached through a queued connection from an adapter tile. It joins the stored catalogue position
// with the tile's adapter selection and emits them. Only a callback registered through
// ConnectDiagnosis opens the screen.
void TfrmMotrix3::ExecutaDiagnostico(const TAdaptadorSelecao& selecao) {
    if (ScannerInUse()) {
        ReportScannerInUse();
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

void TfrmMotrix3::BuscaAutomatica(const WindowMessage& m) {
    // Outside the systems level the message is ignored. The posted index is checked against
    // BuscasAutomaticas before it is handed on.
    if (MState != msSistemas || !BuscaAutomaticaValida(BuscasAutomaticas, m.WParam))
        return;
    if (ScannerInUse()) {
        ReportScannerInUse();
        return;
    }
    Q_EMIT BuscaAutomaticaRequested(BuscasAutomaticas, m.WParam);
}

void TfrmMotrix3::ConnectBuscaAutomatica(
    std::function<void(QWidget* parent, const QList<TBuscaAutomatica>&, int index)> open) {
    // Each call adds one more connection, so two calls would open the screen twice.
    // ConnectRecorder is the one that guards against repeat calls.
    connect(this, &TfrmMotrix3::BuscaAutomaticaRequested, this,
            [this, open = std::move(open)](const QList<TBuscaAutomatica>& entries, int index) {
                open(this, entries, index);
            });
}

void TfrmMotrix3::ConnectDiagnosis(
    std::function<void(QWidget* parent, const TDiagInputs&)> openDiagnosis) {
    connect(
        this, &TfrmMotrix3::DiagnosticoRequested, this,
        [this, open = std::move(openDiagnosis)](const TDiagInputs& inputs) { open(this, inputs); });
}
