// The main window's catalogue levels: makes, model groups, models and systems, with the
// breadcrumb, back and home.

#include "shell/TfrmMotrix3.h"

#include "data/ResourceHelpers.h"
#include "data/TDM.h"
#include "data/TextTable.h"
#include "shell/CatalogueQueries.h"
#include "shell/MenuTiles.h"
#include "shell/NavigationRules.h"
#include "shell/ScreenTexts.h"
#include "shell/entry/RecentSystemsScreen.h"
#include "shell/entry/TfrmImgSistema.h"

#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>

// Both posted messages and the tiles' Clicked signals arrive here, the signals through queued
// connections.
void TfrmMotrix3::HandleMessage(const WindowMessage& m) {
    // The update offer belongs to no screen.
    if (m.Msg == WM_DO_UPDATE) {
        doUpdate();
        return;
    }
    // LimpaTiles raises FGeneration on every rebuild. For example, a click queued at generation 4
    // that is delivered after the screen became generation 5 is dropped here.
    if (m.Generation != FGeneration)
        return;
    switch (m.Msg) {
    case WM_CARREGA_MONTADORA:
        CarregaMontadora();
        break;
    case WM_CARREGA_GRUPOMODELO:
        CarregaGrupoModelo(m);
        break;
    case WM_CARREGA_MODELO:
        CarregaModelo(m);
        break;
    case WM_CARREGA_SISTEMA:
        CarregaSistema(m);
        break;
    case WM_CARREGA_SISTEMAINFO:
        CarregaSistemaInfoClick(m);
        break;
    case WM_PESQUISA_FALHA:
        PesquisaFalha();
        break;
    case WM_GRAFICO_VLM:
        GraficoVLM();
        break;
    case WM_ULTIMOS_SISTEMAS:
        CarregaUltimosSistemas();
        break;
    case WM_CARACTERISTICAS:
        CaracteristicaClick();
        break;
    case WM_BUSCA_AUTOMATICA:
        BuscaAutomatica(m);
        break;
    default:
        break;
    }
}

// The back handler is a member-function pointer. Passing nullptr makes btnBackClick do nothing, as
// on the makes level where the buttons are also hidden.
void TfrmMotrix3::ShowNavigation(bool visible, BackHandler backHandler) {
    btnHome->setVisible(visible);
    btnBack->setVisible(visible);
    FBackHandler = backHandler;
}

void TfrmMotrix3::btnBackClick() {
    if (FBackHandler != nullptr)
        (this->*FBackHandler)();
}

void TfrmMotrix3::GrupoModeloClickBack() {
    PostMessage(WM_CARREGA_MONTADORA);
}

// kBackFlag tells CarregaGrupoModelo to keep the stored id_montadora and str_montadora instead of
// reading m.Code and m.Caption.
void TfrmMotrix3::ModeloClickBack() {
    PostMessage(WM_CARREGA_GRUPOMODELO, kBackFlag);
}

void TfrmMotrix3::SistemaClickBack() {
    PostMessage(WM_CARREGA_MODELO, kBackFromSistema);
}

void TfrmMotrix3::btnHomeClick() {
    PostMessage(WM_CARREGA_MONTADORA);
}

void TfrmMotrix3::MontaCaminhoMenu() {
    Label5->setText(::MontaCaminhoMenu(
        {MState, id_montadora, str_montadora, str_grupomodelo, str_modelo, str_sistema}));
}

// FParametros and FInfoFalhas are cleared so that ParametroFrame and PesquisaFalha cannot reach
// frames that are about to be deleted.
void TfrmMotrix3::LimpaTiles() {
    // Messages still queued from the old tiles carry the old generation and are dropped.
    ++FGeneration;
    FParametros = nullptr;
    FInfoFalhas = nullptr;
    const auto children = FTiles->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (QWidget* child : children) {
        // Disconnecting stops further clicks from the old tiles. setParent(nullptr) removes each
        // tile from FTiles at once, so FinishTiles' findChildren no longer counts it even though
        // deletion is deferred.
        child->disconnect(this);
        child->hide();
        child->setParent(nullptr);
        child->deleteLater();
    }
    ScrollBox->horizontalScrollBar()->setValue(0);
}

// The tile area is as wide as the union of its children or the viewport, whichever is larger.
// Tiles ending at x=1199 in a 1000-wide viewport give 1200. An empty area has a null union whose
// right() is -1, so it gets the viewport width.
void TfrmMotrix3::FinishTiles() {
    QRect bounds;
    for (const QWidget* child : FTiles->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        bounds |= child->geometry();
    FTiles->resize(qMax(bounds.right() + 1, ScrollBox->viewport()->width()), TileAreaHeight());
    FRebuilt.start();
}

// Notices are 640 wide and at least 120 tall, shifted 20 to the right of the given point. They are
// children of FTiles, so the next LimpaTiles removes them like tiles.
QLabel* TfrmMotrix3::AddNotice(const QString& text, QPoint at) {
    auto* notice = new QLabel(text, FTiles);
    notice->setObjectName(QStringLiteral("Notice"));
    notice->setTextFormat(Qt::PlainText);
    notice->setWordWrap(true);
    notice->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    notice->setGeometry(at.x() + 20, at.y(), 640, qMax(120, notice->heightForWidth(640)));
    notice->show();
    return notice;
}

// This is the top level: every breadcrumb name is cleared and back is hidden. The ids stay as they
// are until a forward click overwrites them.
void TfrmMotrix3::CarregaMontadora() {
    MState = msMontadoras;
    ShowNavigation(false, nullptr);
    MontaCaminhoMenu();
    str_montadora.clear();
    str_grupomodelo.clear();
    str_modelo.clear();
    str_sistema.clear();
    LimpaTiles();

    // The recordings tile comes first, so recordings stay reachable without a catalogue.
    const int height = TileAreaHeight();
    auto* graficos = new TMenuItemS1(FTiles);
    graficos->Setup(WM_GRAFICO_VLM, 0, LangText(QStringLiteral("IDS_281")),
                    QStringLiteral("MenuGraficoVlm"), FGeneration);
    graficos->move(0, 0);
    graficos->show();
    connect(graficos, &TMenuItemS1::Clicked, this, &TfrmMotrix3::HandleMessage,
            Qt::QueuedConnection);
    // The first make tile is placed after the recordings tile at (0,0).
    QPoint cursor = NextTilePosition({0, 0}, TMenuItemS1::kSize, height);

    QList<MontadoraRow> rows;
    QString error;
    // Notices sit to the right of the recordings tile. In every error case rows stays empty, so
    // the loop below adds no tiles.
    if (!CatalogueAvailable()) {
        AddNotice(CatalogueNotice(), {TMenuItemS1::kSize.width(), 0});
    } else if (!QueryMontadoras(DM->Database(), 0, rows, &error)) {
        AddNotice(ScreenText(kTable, QStringLiteral("Aviso.ErroCatalogo")) + error,
                  {TMenuItemS1::kSize.width(), 0});
    } else if (rows.isEmpty()) {
        AddNotice(ScreenText(kTable, QStringLiteral("Aviso.SemMontadoras")),
                  {TMenuItemS1::kSize.width(), 0});
    }
    for (const MontadoraRow& row : std::as_const(rows)) {
        QString picture = MontadoraIconName(row.icone);
        // An empty icon name gets no suffix, so the tile gets an empty picture name.
        if (!picture.isEmpty())
            picture += ImageNameSuffix;
        auto* tile = new TMenuItemS1(FTiles);
        tile->Setup(WM_CARREGA_GRUPOMODELO, row.codigo, row.nome, picture, FGeneration);
        tile->move(cursor);
        tile->show();
        connect(tile, &TMenuItemS1::Clicked, this, &TfrmMotrix3::HandleMessage,
                Qt::QueuedConnection);
        cursor = NextTilePosition(cursor, TMenuItemS1::kSize, height);
    }
    FinishTiles();
}

namespace {

// Places S2 tiles for rows at the given positions.
template <class Connect>
void AddS2Tiles(QWidget* area, const QList<CodigoNome>& rows, const QStringList& captions,
                const QList<QPoint>& positions, int msg, quint64 generation, Connect connectTile) {
    // rows, captions and positions are parallel: captions and positions need at least rows.size()
    // entries. connectTile is called once for each new tile.
    for (qsizetype i = 0; i < rows.size(); ++i) {
        auto* tile = new TMenuItemS2(area);
        tile->Setup(msg, rows[i].codigo, captions[i], generation);
        tile->move(positions[i]);
        tile->show();
        connectTile(tile);
    }
}

} // namespace

void TfrmMotrix3::CarregaGrupoModelo(const WindowMessage& m) {
    MState = msGruposModelo;
    // A forward click takes the make from the message. A back message keeps the stored one. Deeper
    // ids are always reset.
    if (!m.IsBack()) {
        id_montadora = m.Code;
        str_montadora = m.Caption;
    }
    id_grupomodelo = 0;
    id_modelo = 0;
    ShowNavigation(true, &TfrmMotrix3::GrupoModeloClickBack);
    MontaCaminhoMenu();
    str_grupomodelo.clear();
    str_modelo.clear();
    str_sistema.clear();
    LimpaTiles();

    QList<CodigoNome> rows;
    QString error;
    // The generic make gets one fixed row without any catalogue query, so it appears even when the
    // catalogue is unavailable.
    if (id_montadora == kMontadoraGenerica) {
        rows.append({kCodigoGenerico, QStringLiteral("Auto - OBD - J1962")});
    } else if (!CatalogueAvailable()) {
        AddNotice(CatalogueNotice(), {0, 0});
    } else if (!QueryGruposModelo(DM->Database(), id_montadora, rows, &error)) {
        AddNotice(ScreenText(kTable, QStringLiteral("Aviso.ErroCatalogo")) + error, {0, 0});
    }
    QStringList captions;
    for (const CodigoNome& row : std::as_const(rows))
        captions.append(row.nome);
    AddS2Tiles(FTiles, rows, captions,
               ColumnLayout(int(rows.size()), TMenuItemS2::kSize, TileAreaHeight()),
               WM_CARREGA_MODELO, FGeneration, [this](TMenuItemS2* tile) {
                   connect(tile, &TMenuItemS2::Clicked, this, &TfrmMotrix3::HandleMessage,
                           Qt::QueuedConnection);
               });
    FinishTiles();
}

void TfrmMotrix3::CarregaModelo(const WindowMessage& m) {
    MState = msModelos;
    if (!m.IsBack()) {
        id_grupomodelo = m.Code;
        str_grupomodelo = m.Caption;
        // The generic group skips the models and systems levels and goes straight to the system
        // page with every id set to kCodigoGenerico. SistemaInfoClickBack then returns to the
        // group level.
        if (id_grupomodelo == kCodigoGenerico) {
            id_modelo = kCodigoGenerico;
            str_modelo.clear();
            id_sistema = kCodigoGenerico;
            str_sistema.clear();
            CarregaSistemaInfo();
            return;
        }
    }
    // Only id_modelo is reset here; id_sistema keeps its last value until the next system click.
    id_modelo = 0;
    ShowNavigation(true, &TfrmMotrix3::ModeloClickBack);
    MontaCaminhoMenu();
    str_modelo.clear();
    str_sistema.clear();
    LimpaTiles();

    QList<CodigoNome> rows;
    QString error;
    if (!CatalogueAvailable()) {
        AddNotice(CatalogueNotice(), {0, 0});
    } else if (!QueryModelos(DM->Database(), id_montadora, id_grupomodelo, rows, &error)) {
        AddNotice(ScreenText(kTable, QStringLiteral("Aviso.ErroCatalogo")) + error, {0, 0});
    }
    QStringList captions;
    for (const CodigoNome& row : std::as_const(rows))
        captions.append(ModeloCaption(row.nome, str_grupomodelo));
    AddS2Tiles(FTiles, rows, captions,
               ColumnLayout(int(rows.size()), TMenuItemS2::kSize, TileAreaHeight()),
               WM_CARREGA_SISTEMA, FGeneration, [this](TMenuItemS2* tile) {
                   connect(tile, &TMenuItemS2::Clicked, this, &TfrmMotrix3::HandleMessage,
                           Qt::QueuedConnection);
               });
    FinishTiles();
}

// A forward click takes the model from the message, and a back message from the system page keeps
// it. str_sistema is cleared either way.
void TfrmMotrix3::CarregaSistema(const WindowMessage& m) {
    MState = msSistemas;
    if (!m.IsBack()) {
        id_modelo = m.Code;
        str_modelo = m.Caption;
    }
    ShowNavigation(true, &TfrmMotrix3::SistemaClickBack);
    MontaCaminhoMenu();
    str_sistema.clear();
    LimpaTiles();

    QList<SistemaRow> rows;
    QString error;
    if (!CatalogueAvailable()) {
        AddNotice(CatalogueNotice(), {0, 0});
    } else if (!QuerySistemas(DM->Database(), id_modelo, rows, &error)) {
        AddNotice(ScreenText(kTable, QStringLiteral("Aviso.ErroCatalogo")) + error, {0, 0});
    }
    // tiles, captions and siglas stay parallel to rows. The siglas alone decide the layout.
    QList<CodigoNome> tiles;
    QStringList captions;
    QStringList siglas;
    for (const SistemaRow& row : std::as_const(rows)) {
        tiles.append({row.codigo, row.nome});
        captions.append(row.nome + QLatin1Char(' ') + ConcatenaAno(row.ano_de, row.ano_ate));
        siglas.append(row.sigla);
    }
    const QList<QPoint> positions = SystemTileLayout(siglas, TMenuItemS2::kSize, TileAreaHeight());
    AddS2Tiles(FTiles, tiles, captions, positions, WM_CARREGA_SISTEMAINFO, FGeneration,
               [this](TMenuItemS2* tile) {
                   connect(tile, &TMenuItemS2::Clicked, this, &TfrmMotrix3::HandleMessage,
                           Qt::QueuedConnection);
               });
    // The search tiles need the system tiles' positions to find the column to their right.
    AddSearchTiles(rows, captions, positions);
    FinishTiles();
}

void TfrmMotrix3::AddSearchTiles(const QList<SistemaRow>& rows, const QStringList& captions,
                                 const QList<QPoint>& positions) {
    // The list is rebuilt on every systems screen. With no rows it stays empty and no search tile
    // is added.
    BuscasAutomaticas.clear();
    if (rows.isEmpty())
        return;
    // One entry per system kind, its systems in the screen's order.
    for (qsizetype i = 0; i < rows.size(); ++i) {
        // Only adjacent rows with the same sigla merge. Siglas A, A, B, A give three entries: A
        // with two systems, B, and A with one.
        if (BuscasAutomaticas.isEmpty() || BuscasAutomaticas.last().Tipo != rows[i].sigla) {
            TBuscaAutomatica entry;
            // Label5 already holds the breadcrumb that MontaCaminhoMenu set earlier in
            // CarregaSistema.
            entry.Titulo = Label5->text();
            entry.Tipo = rows[i].sigla;
            entry.id_montadora = id_montadora;
            entry.id_grupomodelo = id_grupomodelo;
            entry.id_modelo = id_modelo;
            BuscasAutomaticas.append(entry);
        }
        BuscasAutomaticas.last().id_sistema.append(rows[i].codigo);
        BuscasAutomaticas.last().sistema.append(captions[i]);
    }
    // Search tiles go one step right of the rightmost tile column. Columns at x 0 and 250 put them
    // at x 550, stacked at y 0.
    constexpr int kColumnStep = 300;
    int x = 0;
    for (const QPoint& p : positions)
        x = qMax(x, p.x());
    x += kColumnStep;
    int y = 0;
    // FRecent is created on first use and shared with CarregaUltimosSistemas.
    if (FRecent == nullptr)
        FRecent = new RecentSystemsScreen(this);
    for (qsizetype i = 0; i < BuscasAutomaticas.size(); ++i) {
        // The tag is the entry's index in BuscasAutomaticas. It comes back as WParam to
        // BuscaAutomatica, which checks it before use.
        TfrmImgSistema* tile = FRecent->CriaImgSistema(FTiles, BuscasAutomaticas[i].Tipo, {}, x, y,
                                                       static_cast<int>(i));
        connect(tile, &TfrmImgSistema::imgClick, this,
                [this](int tag, const QString&) { PostMessage(WM_BUSCA_AUTOMATICA, tag); });
    }
}

void TfrmMotrix3::CarregaSistemaInfoClick(const WindowMessage& m) {
    // A back message keeps the stored system, so the page is rebuilt from the current ids.
    if (!m.IsBack()) {
        id_sistema = m.Code;
        str_sistema = m.Caption;
    }
    CarregaSistemaInfo();
}

void TfrmMotrix3::GraficoVLM() {
    // Only a callback given to ConnectRecorder answers this signal; otherwise the recordings tile
    // does nothing.
    Q_EMIT GraficoVLMRequested();
}

void TfrmMotrix3::CarregaUltimosSistemas() {
    // Back on this screen goes home. Label5 is set after MontaCaminhoMenu, so this title replaces
    // the breadcrumb.
    MState = msUltimosSistemas;
    ShowNavigation(true, &TfrmMotrix3::btnHomeClick);
    MontaCaminhoMenu();
    Label5->setText(LangText(QStringLiteral("IDS_279")));
    str_montadora.clear();
    str_grupomodelo.clear();
    str_modelo.clear();
    str_sistema.clear();
    LimpaTiles();
    if (FRecent == nullptr)
        FRecent = new RecentSystemsScreen(this);
    FRecent->CarregaUltimosSistemas(FTiles, TileAreaHeight());
    FinishTiles();
}
