// Every screen under every visual style, measured on its rendered pixels: each label, button and
// list row with a text reads against what lies under it, and every tick box fits its row. The
// screens are built as their own tests build them, with rows ticked, values shown, a refused
// parameter, the faults' notice row, frozen charts and the dialogs up.

#include "ActuatorTestSupport.h"
#include "SearchTestSupport.h"

#include "../common/StyleInForce.h"
#include "../common/TextContrast.h"
#include "../recorder/ViewerTestSupport.h"
#include "../shell/MainWindowFixture.h"

#include "data/MessageDlg.h"
#include "net/ui/NoticePopup.h"
#include "shell/TfrmLocalizacao.h"
#include "shell/TparametroFrame.h"
#include "shell/entry/TfrmEntradaDados.h"
#include "ui/VisualStyles.h"

#include <QApplication>
#include <QScrollArea>
#include <QTest>

#include <string>
#include <vector>

namespace {

using testsupport::ExpectReadable;
using testsupport::LeftOut;
using testsupport::SpinUntil;
using testsupport::StyleInForce;
using testsupport::StyleParams;

std::string Name(const ::testing::TestParamInfo<std::string>& info) {
    return info.param;
}

// Text colours the system names, held to 3:1 where they are named.
constexpr QRgb kRed = 0xffff0000, kGreen = 0xff008000, kLime = 0xff00ff00, kYellow = 0xffffff00;
constexpr QRgb kFuchsia = 0xffff00ff, kTeal = 0xff008080, kGrey = 0xff808080;
constexpr QRgb kDarkGreen = 0xff004400, kDarkRed = 0xff800000;
// The status bar's Bluetooth port; the ticked parameters where lime reads.
const std::vector<QRgb> kMainWindowColours = {kRed, kGreen, kLime};
// The parameter lists' select-all, ticked and unavailable rows; the faults' notice row.
const std::vector<QRgb> kDiagnosisColours = {kFuchsia, kTeal, kGrey, kLime};
// The tiles' figures within and beyond the limits; the charts' figures.
const std::vector<QRgb> kFigureColours = {kDarkGreen, kDarkRed, kLime, kYellow, kRed};

// Under `where`: what the window shows once its pending events ran.
void Check(QWidget* window, const std::string& style, const char* where,
           const std::vector<QRgb>& named = {}, const std::vector<LeftOut>& leftOut = {}) {
    QApplication::processEvents();
    ExpectReadable(window, style + ", " + where, named, leftOut);
}

// The main window's pages: makes, models, systems, the system page with ticked parameters, the
// side panel and the information page.
class ReadableMainWindow : public MainWindowFixture,
                           public ::testing::WithParamInterface<std::string> {};

TEST_P(ReadableMainWindow, Pages) {
    const std::string& style = GetParam();
    StyleInForce inForce(style.c_str());
    CopyCatalogue();
    Open(testsupport::kSmallestScreen);
    Check(window.get(), style, "makes", kMainWindowColours);
    TapMake(QStringLiteral("Chevrolet"));
    Tap(QStringLiteral("Onix"));
    Check(window.get(), style, "models", kMainWindowColours);
    Tap(QStringLiteral(" 1.0 Flex"));
    Check(window.get(), style, "systems", kMainWindowColours);
    Tap(QStringLiteral("Injeção Magneti Marelli IAW 4AF (2012 ►)"));
    TParametroListView* lv = window->ParametroFrame()->lv;
    ASSERT_GE(lv->topLevelItemCount(), 3);
    for (int row : {0, 2})
        QTest::mouseClick(lv->viewport(), Qt::LeftButton, {},
                          lv->visualItemRect(lv->topLevelItem(row)).center());
    ASSERT_EQ(lv->ParamCount(), 2);
    Check(window.get(), style, "system page", kMainWindowColours);
    window->btnMenu->click();
    Pump();
    Check(window.get(), style, "side panel", kMainWindowColours,
          {{window->SV, LeftOut::Under, "the system page under it, measured without it"}});
    window->btnMenu->click();
    Children<TfrmLocalizacao>().at(0)->btnDiag->click();
    Pump();
    Check(window.get(), style, "information page", kMainWindowColours);
}

INSTANTIATE_TEST_SUITE_P(Styles, ReadableMainWindow, ::testing::ValuesIn(StyleParams()), Name);

// The diagnosis screen once its link is up: the parameter lists with their select-all rows and a
// ticked row each, the faults' notice row, adjustments and actuators.
class ReadableDiagnosis : public diagtest::DiagnosisFixture,
                          public ::testing::WithParamInterface<std::string> {};

TEST_P(ReadableDiagnosis, Panels) {
    const std::string& style = GetParam();
    StyleInForce inForce(style.c_str());
    StartScanner();
    ASSERT_TRUE(OpenActive()) << Said();
    screen->resize(testsupport::kSmallestScreen);
    screen->ScrollBox->ensureWidgetVisible(screen->ParametrosPanel, 0, 0);
    QApplication::processEvents();
    for (QTreeWidget* list : {screen->LVParamVG, screen->LVParamSVG}) {
        ASSERT_GT(list->topLevelItemCount(), 2) << list->objectName().toStdString();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualItemRect(list->topLevelItem(1)).center());
        ASSERT_EQ(list->topLevelItem(1)->checkState(1), Qt::Checked);
    }
    screen->btnFalhasClick();
    ASSERT_TRUE(SpinUntil([&] {
        return !screen->tmrFaults->isActive() && screen->LVFalhas->topLevelItemCount() > 0;
    })) << Said();
    Check(screen.get(), style, "panels", kDiagnosisColours);
}

INSTANTIATE_TEST_SUITE_P(Styles, ReadableDiagnosis, ::testing::ValuesIn(StyleParams()), Name);

// The live tiles (a value within its limits on a LED bar, plain values, one the scanner refused)
// and the chart screen with its charts frozen, the unified chart's figures shown.
class ReadableLive : public livetest::LiveFixture,
                     public ::testing::WithParamInterface<std::string> {};

TEST_P(ReadableLive, TilesAndCharts) {
    const std::string& style = GetParam();
    StyleInForce inForce(style.c_str());
    sim::Scenario s;
    for (std::uint16_t code : {0x101, 0x102, 0x103})
        s.parameters.push_back(livetest::Param(code, 0x21, sim::SimParameter::Wave::Constant, 40));
    s.refusedParameters = {0x103};
    s.streamIntervalMs = 40;
    ASSERT_TRUE(StartSession(s)) << Said();
    OpenLive({{0x101, QStringLiteral("Rotação"), 0, 100, true},
              {0x102, QStringLiteral("Temperatura"), 0, 0, false},
              {0x103, QStringLiteral("Desconhecido"), 0, 0, false}});
    ASSERT_TRUE(WaitStreaming()) << Said();
    ASSERT_TRUE(SpinUntil([&] {
        return Shown(0) == QStringLiteral("40.0") && Shown(1) == QStringLiteral("40.0") &&
               Shown(2) == live->Text("IDS_22");
    })) << Said();
    ASSERT_TRUE(Tile(0)->BarShown());
    Check(live.get(), style, "tiles", kFigureColours);

    Tile(0)->SetChartMarked(true);
    Tile(1)->SetChartMarked(true);
    bool visited = false;
    DuringVisit([&](TfrmGraficos& g) {
        visited = true;
        EXPECT_TRUE(SpinUntil([&] {
            return g.Param(0).grafico->HasPoints() && g.Param(1).grafico->HasPoints() &&
                   g.gUnificado != nullptr && g.gUnificado->IndexTimeElapsed > 3;
        })) << Said();
        g.btnCongelaGrafico->click();
        Check(&g, style, "charts", kFigureColours);
        return true;
    });
    live->btnGraficos->click();
    ASSERT_TRUE(visited) << Said();
    ASSERT_TRUE(WaitStreaming()) << Said();
}

INSTANTIATE_TEST_SUITE_P(Styles, ReadableLive, ::testing::ValuesIn(StyleParams()), Name);

// The actuator screen running a test: its parameters' values and the scanner's message.
class ReadableActuators : public actuatortest::ActuatorFixture,
                          public ::testing::WithParamInterface<std::string> {};

TEST_P(ReadableActuators, RunningTest) {
    const std::string& style = GetParam();
    StyleInForce inForce(style.c_str());
    sim::Scenario s;
    for (std::uint16_t code : {0x101, 0x102})
        s.parameters.push_back(livetest::Param(code, 0x21, sim::SimParameter::Wave::Constant, 12));
    s.streamIntervalMs = 30;
    s.reactions = {actuatortest::On(reqStartStream, ansSignalMessage, 3, 50)};
    ASSERT_TRUE(StartSession(s)) << Said();
    OpenTest({.on = QStringLiteral("Acionar"),
              .off = QStringLiteral("Parar"),
              .add = QStringLiteral("Reiniciar"),
              .params = {0x101, 0x102}});
    ASSERT_TRUE(WaitRunning()) << Said();
    ASSERT_TRUE(SpinUntil([&] {
        return !act->Blink->isActive() && !act->pnlMsg->text().isEmpty() && !Value(1).isEmpty();
    })) << Said();
    Check(act.get(), style, "actuator test");
}

INSTANTIATE_TEST_SUITE_P(Styles, ReadableActuators, ::testing::ValuesIn(StyleParams()), Name);

// The automatic search's panels once it ended, one system with faults and one without, and its
// status window.
class ReadableSearch : public searchtest::SearchFixture,
                       public ::testing::WithParamInterface<std::string> {};

TEST_P(ReadableSearch, PanelsAndStatus) {
    const std::string& style = GetParam();
    StyleInForce inForce(style.c_str());
    StartScanner(sim::DemoScenario());
    ASSERT_TRUE(RunSearch(searchtest::Polo())) << Said();
    ASSERT_EQ(search->PanelCount(), 2);
    Check(search.get(), style, "panels");
    search->frmDiagStatus->show();
    Check(search->frmDiagStatus, style, "status window");
    search->frmDiagStatus->hide();
}

INSTANTIATE_TEST_SUITE_P(Styles, ReadableSearch, ::testing::ValuesIn(StyleParams()), Name);

// The recording viewer: tiles with and without limits, their figures, and the fault rows.
class ReadableViewer : public viewertest::ViewerTest,
                       public ::testing::WithParamInterface<std::string> {};

TEST_P(ReadableViewer, TilesAndFaults) {
    using namespace viewertest;
    const std::string& style = GetParam();
    StyleInForce inForce(style.c_str());
    auto v = Loaded(Config({1, 3, 2, kNone, kNone, kNone, kNone, kNone}), StaggeredData());
    v->show();
    Check(v.get(), style, "viewer", kFigureColours);
}

INSTANTIATE_TEST_SUITE_P(Styles, ReadableViewer, ::testing::ValuesIn(StyleParams()), Name);

// The dialogs: the message dialog with its buttons, the message window without any, the
// data-entry dialog with its keys, and a server notice.
class ReadableDialogs : public ::testing::TestWithParam<std::string> {};

TEST_P(ReadableDialogs, MessagesEntryAndNotice) {
    const std::string& style = GetParam();
    StyleInForce inForce(style.c_str());
    MessageRequest request;
    request.Caption = QStringLiteral("Atenção");
    request.Msg = QStringLiteral("Deseja apagar as falhas da central?");
    request.DlgType = mtConfirmation;
    request.Buttons = {QStringLiteral("Sim"), QStringLiteral("Não")};
    request.DefaultBtn = 2;
    TMessageDlg dialog(request);
    dialog.show();
    Check(&dialog, style, "message dialog");
    TMessageForm window(QStringLiteral("Atenção"), QStringLiteral("Aguarde..."), mtInformation);
    window.show();
    Check(&window, style, "message window");
    TfrmEntradaDados entry;
    entry.TipoEntradaDados = 2;
    entry.TamanhoDados = 7;
    entry.Msg = QStringLiteral("Placa do veículo");
    entry.show();
    Check(&entry, style, "data entry");
    NoticePopup notice(QStringLiteral("<b>VLM</b><br><br>Nova versão disponível"), 1, 2, 600000);
    notice.show();
    Check(&notice, style, "notice");
}

INSTANTIATE_TEST_SUITE_P(Styles, ReadableDialogs, ::testing::ValuesIn(StyleParams()), Name);

} // namespace
