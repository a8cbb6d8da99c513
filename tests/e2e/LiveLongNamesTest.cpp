// Long parameter titles, a long system path and a long text from the scanner keep the live
// screens on the smallest screen: tiles and charts show them inside themselves, elided, with the
// whole text as the tooltip.

#include "LiveTestSupport.h"

#include "../common/LongNames.h"
#include "data/ui_text/PlainToolTip.h"

#include <QApplication>
#include <QHelpEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QToolTip>

namespace livetest {
namespace {

using testsupport::ExpectFitsItsRoom;
using testsupport::ExpectInsideSmallestScreen;
using testsupport::kSmallestScreen;
using testsupport::LongName;
using Wave = sim::SimParameter::Wave;

// Finds a descendant by object name, as T; it is null when none matches.
template <typename T = QWidget> T* Child(const QWidget* parent, const char* name) {
    return parent->findChild<T*>(QString::fromLatin1(name));
}

TEST_F(LiveFixture, LongTitlesStayInsideTheirTilesAndChartsOnTheSmallestScreen) {
    const std::string scannerText =
        "IDENTIFICACAO_DO_MODULO_DE_INJECAO_ELETRONICA_BOSCH_ME7.5.20_FLEX_SEQUENCIAL";
    sim::Scenario s;
    // The fourth parameter streams scannerText as text, so its tile must elide a long value coming
    // from the scanner.
    s.parameters = {Param(0x901, 0x21, Wave::Constant, 50), Param(0x902, 0x21, Wave::Constant, 20),
                    Param(0x903, 0x21, Wave::Constant, 80), Param(0x904, 0x6F, Wave::Text)};
    s.parameters[3].text = scannerText;
    s.streamIntervalMs = 40;
    const std::vector<LiveParam> params = {
        {0x901, LongName(QStringLiteral("Rotação")) + QStringLiteral(" (rpm)"), 0, 100, true},
        {0x902, LongName(QStringLiteral("Temperatura")) + QStringLiteral(" (°C)"), 0, 0, false},
        {0x903, LongName(QStringLiteral("Pressão")) + QStringLiteral(" (kPa)"), 0, 0, false},
        {0x904, LongName(QStringLiteral("Estado")), 0, 0, false}};
    const QString path = LongName(QStringLiteral("Chevrolet / Onix / 1.0 Flex /"));
    ASSERT_TRUE(StartSession(s)) << Said();

    // The parameter screen: three tiles in the first row, the scanner's text below them.
    OpenLive(params);
    // The long path is set after opening, so it replaces the path the screen set.
    live->lblSistema->setText(path);
    live->resize(kSmallestScreen);
    ASSERT_TRUE(WaitStreaming()) << Said();
    // Waiting for the whole scanner text makes the layout checks run on the longest value.
    ASSERT_TRUE(SpinUntil([&] { return Shown(3) == QString::fromStdString(scannerText); }))
        << Said();
    ExpectInsideSmallestScreen(
        live.get(), {live->lblSistema, Tile(2), Child(Tile(2), "btnGrafico")}, "parameters");
    for (int i = 0; i < 4; ++i) {
        auto* title = Child<QLabel>(Tile(i), "pnlTitulo");
        ExpectFitsItsRoom({title}, "parameters");
        EXPECT_EQ(title->text(), params[static_cast<std::size_t>(i)].title);
        // The tooltip is read after grab() renders the label, and must equal PlainToolTip of the
        // whole title.
        title->grab();
        EXPECT_EQ(title->toolTip(), PlainToolTip(title->text()));
    }
    ExpectFitsItsRoom({Child(Tile(3), "lblValorAtual")}, "the scanner's text");
    live->btnBack->click();
    ASSERT_TRUE(WaitLiveClosed()) << Said();

    // The chart screen, as a visit opens it, with the first parameters charted.
    const struct {
        const char* name;
        int charts;
    } visits[] = {{"three charts and the unified one", 3}, {"one chart", 1}};
    for (const auto& v : visits) {
        SCOPED_TRACE(v.name);
        // The chart screen is built directly, with the live timeouts, rather than opened by a
        // visit. Its parameters are the first v.charts entries of params.
        TfrmGraficos g(serial, frame, KeepAlive);
        g.Timeouts = liveTimeouts;
        g.ClearParams();
        for (int i = 0; i < v.charts; ++i) {
            const LiveParam& p = params[static_cast<std::size_t>(i)];
            g.AddParams(p.code, p.title, p.inf, p.sup, 1, p.vg);
        }
        g.lblSistema->setText(path);
        g.resize(kSmallestScreen);
        g.show();
        // The layout is judged once the screen runs and the first chart has points.
        ASSERT_TRUE(SpinUntil([&] {
            return g.state() == LiveScreen::State::Running && g.Param(0).grafico->HasPoints();
        })) << Said();
        const TgraficoFrame* first = g.Param(0).grafico;
        ExpectInsideSmallestScreen(
            &g, {g.lblSistema, Child(first, "UpDown1Up"), Child(first, "updHorGraf01Right")},
            v.name);
        for (int i = 0; i < v.charts; ++i) {
            const StripChart* chart = g.Param(i).grafico->graf01;
            ExpectFitsItsRoom({chart}, v.name);
            // Example: the second chart's title is "2 - " followed by the long temperature title.
            EXPECT_EQ(chart->TitleText(), QStringLiteral("%1 - ").arg(i + 1) +
                                              params[static_cast<std::size_t>(i)].title);
        }
        // A chart's title shows elided; hovering it gives the whole title.
        StripChart* chart = first->graf01;
        // The shown title must hold an ellipsis character (U+2026), proving it was elided.
        EXPECT_TRUE(chart->ShownTitleText().contains(QChar(0x2026)))
            << chart->ShownTitleText().toStdString();
        // The hover point is the centre of the plot layout's top-left element, where the title is
        // taken to sit.
        const QPoint overTitle = chart->plotLayout()->element(0, 0)->outerRect().center();
        QHelpEvent hover(QEvent::ToolTip, overTitle, chart->mapToGlobal(overTitle));
        QApplication::sendEvent(chart, &hover);
        EXPECT_EQ(QToolTip::text(), PlainToolTip(chart->TitleText()));
        // Hiding the tooltip keeps it from carrying over into the next visit's checks.
        QToolTip::hideText();
        // Only the three-chart visit has a unified chart. Scrolling to the bottom brings it into
        // view before checking its edge.
        if (const TgraficoFrameUnificado* unified = g.gUnificado) {
            g.ScrollBox->verticalScrollBar()->setValue(g.ScrollBox->verticalScrollBar()->maximum());
            ExpectInsideSmallestScreen(&g, {Child(unified, "updHorGraf01Right")}, v.name);
            ExpectFitsItsRoom(
                {unified->graf01, unified->lblV[0], unified->lblV[1], unified->lblV[2]}, v.name);
            unified->lblV[0]->grab();
            EXPECT_EQ(unified->lblV[0]->toolTip(), PlainToolTip(unified->lblV[0]->text()));
        }
        g.btnBack->click();
        // Back must hide the screen before the loop ends and destroys g.
        ASSERT_TRUE(SpinUntil([&] { return g.isHidden(); })) << Said();
    }
}

} // namespace
} // namespace livetest
