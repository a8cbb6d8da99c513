/*
 * Drives the main window through its tile screens as a user would: makes, model groups, models,
 * systems and the system page, then back or home. After each step it checks the level in MState,
 * the chosen ids, the breadcrumb in Label5 and where the tiles sit in the tile area. Each test
 * starts from a window opened on a copied catalogue, and most taps are followed by Pump() before
 * the result is read. The later tests cover presses that are dropped after a screen is rebuilt and
 * the bar pictures under each style. They also check the system page's parameter, connector and
 * adapter tiles, and the signals the window emits for programming, diagnosis, automatic search and
 * the recordings viewer.
 */
#include "MainWindowFixture.h"

#include "data/ScriptedDialogPresenter.h"
#include "data/TDM.h"
#include "data/TextTable.h"
#include "link/ScannerHold.h"
#include "shell/NavigationRules.h"
#include "shell/TfrmAdaptador.h"
#include "shell/TfrmLocalizacao.h"
#include "shell/TparametroFrame.h"
#include "shell/entry/TfrmImgSistema.h"
#include "ui/ShellPictures.h"
#include "ui/TfrmTop.h"

#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyleHints>
#include <QTest>

namespace {

// Used both to tap the first system tile and to build the expected breadcrumb, so it must match
// the catalogue's caption character for character, arrow included.
const QString kOnixSistema = QStringLiteral("Injeção Magneti Marelli IAW 4AF (2012 ►)");

// Every test built on this fixture starts on the make screen of a freshly opened window.
class Navigation : public MainWindowFixture {
protected:
    void SetUp() override {
        MainWindowFixture::SetUp();
        // The catalogue is copied before Open, so the window reads the test's data from its first
        // screen.
        CopyCatalogue();
        Open();
    }
    // Taps down all four levels to the Onix 1.0 Flex injection system page. The model caption
    // keeps the leading space it has in the catalogue, or the tap finds no tile.
    void WalkToSistema() {
        TapMake(QStringLiteral("Chevrolet"));
        Tap(QStringLiteral("Onix"));
        Tap(QStringLiteral(" 1.0 Flex"));
        Tap(kOnixSistema);
    }
};

// The recordings tile comes first, and the makes follow it sorted by name. On this top level
// neither home nor back is shown, and the breadcrumb is empty.
TEST_F(Navigation, MakeScreenStartsWithTheRecordingsTileThenMakesByName) {
    QStringList captions;
    for (const TMenuItemS1* tile : Children<TMenuItemS1>())
        captions << tile->Caption();
    EXPECT_EQ(captions,
              QStringList({QStringLiteral("Gráficos VLM"), QStringLiteral("Chevrolet"),
                           QStringLiteral("Fiat"), QStringLiteral("Genérico OBD"),
                           QStringLiteral("Volkswagen"), QStringLiteral("Volvo Caminhões")}));
    EXPECT_EQ(window->MState, msMontadoras);
    EXPECT_FALSE(window->btnHome->isVisible());
    EXPECT_FALSE(window->btnBack->isVisible());
    EXPECT_TRUE(window->Label5->text().isEmpty());
}

TEST_F(Navigation, WalkDownThenBackLevelByLevel) {
    TapMake(QStringLiteral("Chevrolet"));
    EXPECT_EQ(window->MState, msGruposModelo);
    // Chevrolet's make id in the copied catalogue is 1; the walk below relies on it.
    EXPECT_EQ(window->id_montadora, 1);
    EXPECT_EQ(Captions2(), QStringList({QStringLiteral("Onix"), QStringLiteral("S10")}));
    EXPECT_TRUE(window->btnHome->isVisible());
    EXPECT_TRUE(window->btnBack->isVisible());

    Tap(QStringLiteral("Onix"));
    EXPECT_EQ(window->MState, msModelos);
    // The breadcrumb joins the chosen captions with " / ". After the model tap it holds the make
    // and the group.
    EXPECT_EQ(window->Label5->text(), QStringLiteral("Chevrolet / Onix"));
    EXPECT_EQ(Captions2(), QStringList({QStringLiteral("Joy 1.0"), QStringLiteral(" 1.0 Flex"),
                                        QStringLiteral(" 1.4 LTZ")}));

    Tap(QStringLiteral(" 1.0 Flex"));
    EXPECT_EQ(window->MState, msSistemas);
    EXPECT_EQ(window->id_modelo, 101);
    // ABS (acronym FR) is not listed; IJ systems first, TA in a column of its own.
    EXPECT_EQ(Captions2(),
              QStringList({kOnixSistema, QStringLiteral("Injeção Bosch ME17.9 (2016 ►)"),
                           QStringLiteral("Câmbio Automático Aisin AW (2013 - 2016)")}));
    // Collects the top-left corner of each system tile, in the order the screen created them.
    QList<QPoint> positions;
    for (const TMenuItemS2* tile : Children<TMenuItemS2>())
        positions << tile->pos();
    // The two IJ tiles stack in the first column, 80 px apart. The TA tile opens a new column at x
    // 300.
    EXPECT_EQ(positions, QList<QPoint>({{0, 0}, {0, 80}, {300, 0}}));

    Tap(kOnixSistema);
    EXPECT_EQ(window->MState, msSistemaInfo);
    EXPECT_EQ(window->id_sistema, 101);
    // The model caption's leading space survives in the breadcrumb, which is why two spaces follow
    // its slash.
    EXPECT_EQ(window->Label5->text(),
              QStringLiteral("Chevrolet / Onix /  1.0 Flex / ") + kOnixSistema);

    // Each back returns one level and rebuilds that level's tiles. Leaving the system page resets
    // id_sistema to 0.
    Back();
    EXPECT_EQ(window->MState, msSistemas);
    EXPECT_EQ(window->id_sistema, 0);
    EXPECT_EQ(Children<TMenuItemS2>().size(), 3);
    Back();
    EXPECT_EQ(window->MState, msModelos);
    EXPECT_EQ(Captions2().size(), 3);
    Back();
    EXPECT_EQ(window->MState, msGruposModelo);
    EXPECT_EQ(window->Label5->text(), QStringLiteral("Chevrolet"));
    Back();
    EXPECT_EQ(window->MState, msMontadoras);
    // Six tiles again: the recordings tile plus the five makes.
    EXPECT_EQ(Children<TMenuItemS1>().size(), 6);
}

// Same walk as above, but it calls the tiles' click handlers and the window's named back handlers
// directly instead of going through the buttons.
TEST_F(Navigation, NamedHandlersTapTilesAndGoBackLevelByLevel) {
    Tile<TMenuItemS1>(QStringLiteral("Chevrolet"))->BtnClick();
    Pump();
    EXPECT_EQ(window->MState, msGruposModelo);
    for (const char* caption : {"Onix", " 1.0 Flex"}) {
        Tile<TMenuItemS2>(QString::fromUtf8(caption))->btnClick();
        Pump();
    }
    Tile<TMenuItemS2>(kOnixSistema)->btnClick();
    Pump();
    ASSERT_EQ(window->MState, msSistemaInfo);

    // Pairs each back handler with the level it must land on, listed from the system page upward.
    const struct {
        void (TfrmMotrix3::*handler)();
        int state;
    } backs[] = {{&TfrmMotrix3::SistemaInfoClickBack, msSistemas},
                 {&TfrmMotrix3::SistemaClickBack, msModelos},
                 {&TfrmMotrix3::ModeloClickBack, msGruposModelo},
                 {&TfrmMotrix3::GrupoModeloClickBack, msMontadoras}};
    for (const auto& back : backs) {
        (window.get()->*back.handler)();
        Pump();
        EXPECT_EQ(window->MState, back.state);
    }
    // After climbing all the way up, the system id chosen on the way down is cleared.
    EXPECT_EQ(window->id_sistema, 0);
}

// Home from the models screen goes straight to the makes, clears the chosen make's name and hides
// home again.
TEST_F(Navigation, HomeFromAnyLevelGoesToTheMakes) {
    TapMake(QStringLiteral("Chevrolet"));
    Tap(QStringLiteral("Onix"));
    window->btnHome->click();
    Pump();
    EXPECT_EQ(window->MState, msMontadoras);
    EXPECT_TRUE(window->str_montadora.isEmpty());
    EXPECT_FALSE(window->btnHome->isVisible());
}

// The generic make lists a single system tile that skips the model level. Tapping it sets both the
// model id and the system id to 700.
TEST_F(Navigation, GenericMakeGoesStraightToTheSystemPage) {
    TapMake(QStringLiteral("Genérico OBD"));
    EXPECT_EQ(Captions2(), QStringList({QStringLiteral("Auto - OBD - J1962")}));
    Tap(QStringLiteral("Auto - OBD - J1962"));
    EXPECT_EQ(window->MState, msSistemaInfo);
    EXPECT_EQ(window->id_modelo, 700);
    EXPECT_EQ(window->id_sistema, 700);
    EXPECT_EQ(window->Label5->text(), QStringLiteral("Genérico OBD / Auto - OBD - J1962"));
    const auto adapters = Children<TfrmAdaptador>();
    ASSERT_FALSE(adapters.isEmpty());
    // The last adapter tile on that page carries adapter 76 with diagnosis model 1.
    EXPECT_EQ(adapters.last()->Selecao().cAdaptador, 76);
    EXPECT_EQ(adapters.last()->Selecao().codigoModeloDiag, 1);

    // Because the model level was skipped, back from this page lands on the group screen and shows
    // the same single tile again.
    Back();
    EXPECT_EQ(window->MState, msGruposModelo);
    EXPECT_EQ(Captions2(), QStringList({QStringLiteral("Auto - OBD - J1962")}));
}

TEST_F(Navigation, SecondTapOnAReplacedScreenDoesNothing) {
    TMenuItemS1* chevrolet = Tile<TMenuItemS1>(QStringLiteral("Chevrolet"));
    TMenuItemS1* fiat = Tile<TMenuItemS1>(QStringLiteral("Fiat"));
    ASSERT_TRUE(chevrolet && fiat);
    // Both clicks happen before Pump. The Fiat tile belongs to the make screen that the Chevrolet
    // press replaces, so only Chevrolet takes effect.
    chevrolet->Btn->click();
    fiat->Btn->click();
    Pump();
    EXPECT_EQ(window->MState, msGruposModelo);
    EXPECT_EQ(window->str_montadora, QStringLiteral("Chevrolet"));
    EXPECT_EQ(Captions2(), QStringList({QStringLiteral("Onix"), QStringLiteral("S10")}));

    // Two taps on back before the first is handled go back one level only.
    Tap(QStringLiteral("Onix"));
    // Two back clicks queued behind one another move up a single level, not two.
    window->btnBack->click();
    window->btnBack->click();
    Pump();
    EXPECT_EQ(window->MState, msGruposModelo);
}

// The style hints' double-click interval sets how long after a rebuild a press still counts as too
// early.
TEST_F(Navigation, PressesRightAfterARebuildAreDropped) {
    // A double click on a tile must not land on the tile the next screen puts under the pointer.
    QStyleHints* hints = QGuiApplication::styleHints();
    const auto clickChevrolet = [this] {
        QTest::mouseClick(Tile<TMenuItemS1>(QStringLiteral("Chevrolet"))->Btn, Qt::LeftButton);
        Pump();
    };
    // The make screen was built a moment ago, well within a minute.
    hints->setMouseDoubleClickInterval(60000);
    clickChevrolet();
    EXPECT_EQ(window->MState, msMontadoras);

    // With a zero interval no press counts as too early, so the same click opens Chevrolet's
    // groups.
    hints->setMouseDoubleClickInterval(0);
    clickChevrolet();
    EXPECT_EQ(window->MState, msGruposModelo);

    hints->setMouseDoubleClickInterval(60000);
    // Both presses of the double click come within a minute of the group screen's build, so
    // neither one opens the models.
    QTest::mouseDClick(Tile<TMenuItemS2>(QStringLiteral("Onix"))->btn, Qt::LeftButton);
    Pump();
    EXPECT_EQ(window->MState, msGruposModelo);
}

TEST_F(Navigation, BarPicturesFollowAStyleChangeAtOnce) {
    // Both sides are converted to ARGB32, so the comparison does not depend on the pixmap's native
    // format.
    const auto image = [](const QIcon& icon, QSize size) {
        return icon.pixmap(size).toImage().convertToFormat(QImage::Format_ARGB32);
    };
    const struct {
        QAbstractButton* button;
        const char* picture;
    } bar[] = {{window->btnMenu, "btnMenu"},
               {window->btnBack, "btnBack"},
               {window->btnHome, "btnHome"},
               {window->frmTop->btnClose, "btnClose"}};
    // Glossy is visited twice, so switching back to a style is checked as well as switching away
    // from it.
    for (const char* style : {"Glossy", "Sky", "Glossy", "Windows"}) {
        window->EstiloChange(QString::fromLatin1(style));
        for (const auto& b : bar) {
            const QPixmap expected = ThemedButtonPng(QString::fromLatin1(b.picture));
            // A null picture would make the comparison below meaningless, so the test stops there
            // and names the picture.
            ASSERT_FALSE(expected.isNull()) << b.picture;
            EXPECT_EQ(image(b.button->icon(), expected.size()),
                      expected.toImage().convertToFormat(QImage::Format_ARGB32))
                << style << " " << b.picture;
        }
    }
    // The variants differ, or the comparisons above would prove nothing.
    EXPECT_NE(ThemedButtonPng(QStringLiteral("btnClose")).toImage(),
              ShellPng(QStringLiteral("btnCloseW")).toImage());
}

TEST_F(Navigation, SystemPageHoldsParametersConnectorAndAdapterTiles) {
    WalkToSistema();
    // Only direct children of the tile area count: the parameter frame, the connector, then three
    // adapter tiles.
    const auto children = window->TileArea()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    ASSERT_EQ(children.size(), 5);
    auto* parametros = qobject_cast<TparametroFrame*>(children[0]);
    auto* local = qobject_cast<TfrmLocalizacao*>(children[1]);
    ASSERT_TRUE(parametros && local);
    // Visual-graph rows first, then the others without category STC.
    EXPECT_EQ(parametros->lv->topLevelItemCount(), 8 + 3);
    // The parameter list is 50 px shorter than the tile area.
    EXPECT_EQ(parametros->height(), window->TileAreaHeight() - 50);
    // The connector tile starts 5 px right of the parameter list.
    EXPECT_EQ(local->x(), parametros->width() + 5);
    EXPECT_FALSE(local->PictureMissing());

    // Programming strings X, X, Y, X: three tiles numbered 0, 1, 2.
    QList<int> codes, tags;
    // Indices 2 to 4 are the adapter tiles. Each one must carry the page's breadcrumb and
    // diagnosis model 1201.
    for (int i = 2; i < 5; ++i) {
        auto* tile = qobject_cast<TfrmAdaptador*>(children[i]);
        ASSERT_NE(tile, nullptr);
        codes << tile->Selecao().cAdaptador;
        tags << tile->Selecao().Tag;
        EXPECT_EQ(tile->Selecao().titulo, window->Label5->text());
        EXPECT_EQ(tile->Selecao().codigoModeloDiag, 1201);
    }
    EXPECT_EQ(codes, QList<int>({1, 3, 1}));
    EXPECT_EQ(tags, QList<int>({0, 1, 2}));
    // The first adapter tile starts 10 px right of the connector tile.
    EXPECT_EQ(children[2]->x(), local->x() + local->width() + 10);
    // Adapter 3's picture is not in the folder: a placeholder, and the page goes on.
    EXPECT_TRUE(qobject_cast<TfrmAdaptador*>(children[3])->PictureMissing());
}

// The programming button of the tile numbered 1 emits one request that carries that tile's
// selection: adapter 3 and its programming string.
TEST_F(Navigation, ProgramarVlmHandsOverTheAdapterTile) {
    WalkToSistema();
    QSignalSpy spy(window.get(), &TfrmMotrix3::ProgramarVLMRequested);
    Children<TfrmAdaptador>()[1]->btnDiag->click();
    Pump();
    ASSERT_EQ(spy.size(), 1);
    const auto selecao = spy[0][0].value<TAdaptadorSelecao>();
    EXPECT_EQ(selecao.Tag, 1);
    EXPECT_EQ(selecao.cAdaptador, 3);
    EXPECT_EQ(selecao.progMultiplex, QStringLiteral("MX0201030400"));
    // The system page stays in place after the request is emitted.
    ASSERT_NE(window->ParametroFrame(), nullptr);
}

TEST_F(Navigation, ExecutarDiagnosticoHandsOverTheVehicleUnlessTheScannerIsHeld) {
    // Holds the messages the window shows, so they can be counted instead of opened as dialogs.
    ScriptedDialogPresenter presenter;
    WalkToSistema();
    QSignalSpy spy(window.get(), &TfrmMotrix3::DiagnosticoRequested);
    TfrmAdaptador* tile = Children<TfrmAdaptador>()[1];
    EXPECT_EQ(tile->btnExecutar->text(), QStringLiteral("Executar diagnóstico"));

    // While the recorder or a session holds the scanner the screen is refused with a message.
    ScannerHold::Take();
    tile->btnExecutar->click();
    Pump();
    ScannerHold::Release();
    EXPECT_EQ(spy.size(), 0);
    ASSERT_EQ(presenter.messages.size(), 1u);
    EXPECT_EQ(presenter.messages[0].Msg, LangText(QStringLiteral("DIAG_OCUPADO")));

    tile->btnExecutar->click();
    Pump();
    ASSERT_EQ(spy.size(), 1);
    // The request carries the window's four ids together with tile 1's adapter, diagnosis model,
    // programming string and breadcrumb.
    const auto inputs = spy[0][0].value<TDiagInputs>();
    EXPECT_EQ(inputs.id_montadora, window->id_montadora);
    EXPECT_EQ(inputs.id_grupomodelo, window->id_grupomodelo);
    EXPECT_EQ(inputs.id_modelo, window->id_modelo);
    EXPECT_EQ(inputs.id_sistema, window->id_sistema);
    EXPECT_EQ(inputs.cAdaptador, 3);
    EXPECT_EQ(inputs.codigoModeloDiag, 1201);
    EXPECT_EQ(inputs.progMultiplex, QStringLiteral("MX0201030400"));
    EXPECT_EQ(inputs.titulo, window->Label5->text());
}

TEST_F(Navigation, SystemKindTilesOpenTheAutomaticSearch) {
    ScriptedDialogPresenter presenter;
    TapMake(QStringLiteral("Chevrolet"));
    Tap(QStringLiteral("Onix"));
    Tap(QStringLiteral(" 1.0 Flex"));
    ASSERT_EQ(window->MState, msSistemas);

    // One entry per system kind shown, its systems in the screen's order.
    ASSERT_EQ(window->BuscasAutomaticas.size(), 2);
    const TBuscaAutomatica& ij = window->BuscasAutomaticas[0];
    const TBuscaAutomatica& ta = window->BuscasAutomaticas[1];
    EXPECT_EQ(ij.Tipo, QStringLiteral("IJ"));
    EXPECT_EQ(ij.id_sistema, QList<int>({101, 525}));
    EXPECT_EQ(ta.Tipo, QStringLiteral("TA"));
    EXPECT_EQ(ta.id_sistema, QList<int>({104}));
    EXPECT_EQ(ta.sistema.size(), 1);
    EXPECT_EQ(ij.sistema[0], kOnixSistema);
    EXPECT_EQ(ta.Titulo, window->Label5->text());
    // Every entry records the ids chosen on the way down: make 1, group 1, model 101.
    EXPECT_EQ(std::tuple(ta.id_montadora, ta.id_grupomodelo, ta.id_modelo), std::tuple(1, 1, 101));

    // The kind tiles stand stacked in a column right of the last system column.
    const QList<TfrmImgSistema*> tiles = Children<TfrmImgSistema>();
    ASSERT_EQ(tiles.size(), 2);
    // With the system tiles at x 0, 0 and 300, lastSystemX is 300, so the kind tiles are expected
    // at x 600, at y 0 and at one tile height.
    int lastSystemX = 0;
    for (const TMenuItemS2* tile : Children<TMenuItemS2>())
        lastSystemX = std::max(lastSystemX, tile->x());
    EXPECT_EQ(tiles[0]->pos(), QPoint(lastSystemX + 300, 0));
    EXPECT_EQ(tiles[1]->pos(), QPoint(lastSystemX + 300, TfrmImgSistema::kHeight));
    EXPECT_EQ(tiles[1]->tipo, QStringLiteral("TA"));

    QSignalSpy spy(window.get(), &TfrmMotrix3::BuscaAutomaticaRequested);
    // The opener the program connects, in the screen's stead: over the main window.
    std::vector<std::pair<QWidget*, int>> opened;
    // Replaces the opener with one that records the parent widget and the entry index it is given.
    window->ConnectBuscaAutomatica([&opened](QWidget* parent, const QList<TBuscaAutomatica>&,
                                             int index) { opened.emplace_back(parent, index); });
    // A press whose screen was replaced before it was handled is dropped.
    tiles[1]->img->click();
    WindowMessage rebuild;
    rebuild.Msg = WM_CARREGA_SISTEMA;
    rebuild.WParam = kBackFlag;
    window->CarregaSistema(rebuild);
    Pump();
    EXPECT_EQ(spy.size(), 0);
    // Refused while the scanner is held.
    ScannerHold::Take();
    // The tiles are looked up again because the rebuild replaced the ones held in tiles.
    Children<TfrmImgSistema>()[1]->img->click();
    Pump();
    // Released before the ASSERT below, for the same reason as in the diagnosis test.
    ScannerHold::Release();
    EXPECT_EQ(spy.size(), 0);
    ASSERT_EQ(presenter.messages.size(), 1u);

    Children<TfrmImgSistema>()[1]->img->click();
    Pump();
    ASSERT_EQ(spy.size(), 1);
    // The second argument is the index of the TA entry in the list handed over.
    EXPECT_EQ(spy[0][1].toInt(), 1);
    const auto entries = spy[0][0].value<QList<TBuscaAutomatica>>();
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(entries[1].id_sistema, QList<int>({104}));
    // The opener was called once, with the main window as parent and the TA entry's index.
    EXPECT_EQ(opened, (std::vector<std::pair<QWidget*, int>>{{window.get(), 1}}));
}

// The recordings tile emits its request once and leaves the window on the make screen.
TEST_F(Navigation, RecordingsTileAsksForTheViewer) {
    QSignalSpy spy(window.get(), &TfrmMotrix3::GraficoVLMRequested);
    TapMake(QStringLiteral("Gráficos VLM"));
    EXPECT_EQ(spy.size(), 1);
    EXPECT_EQ(window->MState, msMontadoras);
}

TEST_F(Navigation, TileAreaScrollsByOneIncrementWithTheArrowKeys) {
    // At 800 by 400 the make tiles overflow the width, so the horizontal bar has a range above
    // 100.
    window->resize(800, 400);
    window->PostMessage(WM_CARREGA_MONTADORA);
    Pump();
    QScrollBar* bar = window->ScrollBox->horizontalScrollBar();
    ASSERT_GT(bar->maximum(), 100);
    // Each arrow step moves the bar by 100. Fifty more steps clamp it at the maximum, and a step
    // left from 30 clamps it at 0.
    window->ScrollTiles(true);
    EXPECT_EQ(bar->value(), 100);
    for (int i = 0; i < 50; ++i)
        window->ScrollTiles(true);
    EXPECT_EQ(bar->value(), bar->maximum());
    bar->setValue(30);
    window->ScrollTiles(false);
    EXPECT_EQ(bar->value(), 0);
}

} // namespace
