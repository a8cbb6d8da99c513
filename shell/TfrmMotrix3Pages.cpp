// The main window's pages: the system page, the information page and the fault search.

#include "shell/TfrmMotrix3.h"

#include "data/DataRoot.h"
#include "data/MessageDlg.h"
#include "data/TDM.h"
#include "data/TDiagFLX.h"
#include "data/TextTable.h"
#include "shell/InfoFrames.h"
#include "shell/NavigationRules.h"
#include "shell/PageQueries.h"
#include "shell/ScreenTexts.h"
#include "shell/TfrmLocalizacao.h"
#include "shell/TparametroFrame.h"

#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>

#include <algorithm>

namespace {

// Page frames are made this much shorter than the tile area.
constexpr int kPageBottomGap = 50;

int ActiveLanguage() {
    // Portuguese is used when no language object exists.
    return Lang != nullptr ? Lang->siLang.Language() : idPortugues;
}

} // namespace

// The page is laid out left to right: the parameter list, the connector 5 to its right, then the
// adapter tiles 10 apart.
void TfrmMotrix3::CarregaSistemaInfo() {
    MState = msSistemaInfo;
    ShowNavigation(true, &TfrmMotrix3::SistemaInfoClickBack);
    MontaCaminhoMenu();
    LimpaTiles();

    SystemPageData page;
    QString error;
    if (!CatalogueAvailable()) {
        AddNotice(CatalogueNotice(), {0, 0});
        // FinishTiles still runs so the area is sized to the notice.
        FinishTiles();
        return;
    }
    if (!QuerySystemPage(DM->Database(), id_modelo, id_sistema, ActiveLanguage(), DiagFLX->Tipo(),
                         page, &error)) {
        AddNotice(ScreenText(kTable, QStringLiteral("Aviso.ErroCatalogo")) + error, {0, 0});
        FinishTiles();
        return;
    }

    // The list gives up width, down to its minimum, so that the first adapter tile with its
    // buttons fits beside the connector on a narrow screen.
    const int height = TileAreaHeight() - kPageBottomGap;
    // besideList is the room needed by the 5 gap, the connector, the 10 gap and one adapter tile.
    const int besideList = 5 + TfrmLocalizacao::kSize.width() + 10 + TfrmAdaptador::kSize.width();
    auto* parametros = new TparametroFrame(FTiles);
    // When the viewport minus besideList falls below kMinWidth, the list stays at kMinWidth and
    // the adapter tile scrolls. Above kWidth, the list stops growing.
    parametros->setFixedWidth(std::clamp(ScrollBox->viewport()->width() - besideList,
                                         TparametroFrame::kMinWidth, TparametroFrame::kWidth));
    parametros->setGeometry(0, 0, parametros->width(), height);
    parametros->SetParametros(page.parametros);
    parametros->show();
    // ProgramaVLM reads the ticked codes through this pointer; LimpaTiles clears it.
    FParametros = parametros;

    auto* local = new TfrmLocalizacao(FTiles);
    local->move(parametros->width() + 5, 0);
    local->SetLocalConect(page.localConect);
    local->show();
    connect(local, &TfrmLocalizacao::Caracteristicas, this,
            [this] { PostMessage(WM_CARACTERISTICAS); });

    int left = local->x() + local->width() + 10;
    const QString titulo = Label5->text();
    for (qsizetype i = 0; i < page.adaptadores.size(); ++i) {
        const AdaptadorInfo& info = page.adaptadores[i];
        TAdaptadorSelecao selecao;
        // The Tag is the adapter's index on this page.
        selecao.Tag = int(i);
        selecao.titulo = titulo;
        selecao.adaptadorimagem = info.arquivo;
        selecao.progMultiplex = info.programacao;
        selecao.codigoModeloDiag = info.codigoModeloDiag;
        selecao.cAdaptador = info.cAdaptador;
        auto* tile = new TfrmAdaptador(FTiles);
        tile->Setup(selecao, info.nome, AdaptadoresFolders());
        tile->move(left, 0);
        tile->show();
        // Queued, so the handlers run only after the tile's own click handling has returned.
        connect(tile, &TfrmAdaptador::ProgramarVLM, this, &TfrmMotrix3::diagClick,
                Qt::QueuedConnection);
        connect(tile, &TfrmAdaptador::Diagnostico, this, &TfrmMotrix3::ExecutaDiagnostico,
                Qt::QueuedConnection);
        left += tile->width() + 10;
    }
    FinishTiles();
}

void TfrmMotrix3::SistemaInfoClickBack() {
    // The generic system was reached straight from the group level, so back goes there instead of
    // to a systems list.
    const int sistema = id_sistema;
    id_sistema = 0;
    str_sistema.clear();
    PostMessage(sistema == kCodigoGenerico ? WM_CARREGA_GRUPOMODELO : WM_CARREGA_SISTEMA,
                kBackFlag);
}

void TfrmMotrix3::diagClick(const TAdaptadorSelecao& selecao) {
    Q_EMIT ProgramarVLMRequested(selecao);
}

// MState and the breadcrumb are left as they are. Back calls CarregaSistemaInfo directly, which
// rebuilds the system page from the stored ids.
void TfrmMotrix3::CaracteristicaClick() {
    LimpaTiles();
    ShowNavigation(true, &TfrmMotrix3::CarregaSistemaInfo);
    if (!CatalogueAvailable()) {
        AddNotice(CatalogueNotice(), {0, 0});
        FinishTiles();
        return;
    }
    InfoPageData page;
    QString error;
    if (!QueryInfoPage(DM->Database(), id_modelo, id_sistema, ActiveLanguage(), page, &error)) {
        AddNotice(ScreenText(kTable, QStringLiteral("Aviso.ErroCatalogo")) + error, {0, 0});
        FinishTiles();
        return;
    }

    const int height = TileAreaHeight() - kPageBottomGap;
    auto* falhas = new TinfoFalhasFrame(FTiles);
    falhas->setGeometry(0, 0, TinfoFalhasFrame::kWidth, height);
    falhas->codigo_grupo_falhas = page.grupoFalhas;
    falhas->codigo_falhas_genericas = page.falhasGenericas;
    falhas->SetRows(
        FalhasListRows(LangText(QStringLiteral("IDS_8")), page.totalFalhas, page.falhas));
    falhas->show();
    FInfoFalhas = falhas;
    connect(falhas, &TinfoFalhasFrame::Pesquisa, this, [this] { PostMessage(WM_PESQUISA_FALHA); });

    int left = falhas->width() + 10;
    // Each list frame is placed 10 right of the previous one. Parameters always appear, even when
    // empty; adjustments and actuators appear only when they have rows.
    const auto addList = [&](const QString& title, const QColor& colour, const QStringList& rows) {
        auto* frame = new TinfoFrame(title, colour, FTiles);
        frame->setGeometry(left, 0, TinfoFrame::kWidth, height);
        frame->SetRows(rows);
        frame->show();
        left += frame->width() + 10;
    };
    addList(QStringLiteral("Parametros"), QColor(0, 0, 255), page.parametros);
    if (!page.ajustes.isEmpty())
        addList(QStringLiteral("Ajustes"), QColor(128, 128, 0), page.ajustes);
    if (!page.atuadores.isEmpty())
        addList(QStringLiteral("Atuadores"), QColor(128, 0, 128), page.atuadores);
    FinishTiles();
}

void TfrmMotrix3::PesquisaFalha() {
    // FInfoFalhas is null once the information page has been cleared, and then the search does
    // nothing.
    TinfoFalhasFrame* frame = FInfoFalhas.data();
    if (frame == nullptr || !CatalogueAvailable())
        return;
    std::optional<FalhaEncontrada> found;
    QString error;
    const bool ok = QueryFalhaPorCodigo(DM->Database(), frame->codigo_grupo_falhas,
                                        frame->codigo_falhas_genericas, frame->edtCodHexa->text(),
                                        ActiveLanguage(), found, &error);
    // Three outcomes: a query error with its text, no match (IDS_7), or the fault's code and
    // title.
    QString text;
    if (!ok)
        text = ScreenText(kTable, QStringLiteral("Aviso.ErroCatalogo")) + error;
    else if (!found)
        text = LangText(QStringLiteral("IDS_7"));
    else
        text = found->codigo_falha_pc + QStringLiteral(" - ") + found->titulo_falha;
    MessageDlgEx(LangText(QStringLiteral("IDS_0")), text, mtInformation,
                 {LangText(QStringLiteral("IDS_27"))}, 1, 0, 450);
    // The dialog may have outlived the page.
    if (FInfoFalhas)
        FInfoFalhas->edtCodHexa->clear();
}
