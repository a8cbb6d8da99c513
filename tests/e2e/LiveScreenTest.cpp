// The live parameter screen and its chart visits against the simulator: the start's requests,
// what the tiles show for each value format, the visits, the scanner's messages, the link lost,
// the stop, the scanner gone, and leaving during the start.

#include "LiveTestSupport.h"

#include "recorder/EnvelopeGraph.h"
#include "shell/scanner/ScannerDetection.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>

#include <chrono>
#include <cmath>
#include <limits>
#include <optional>
#include <thread>
#include <tuple>

namespace livetest {
namespace {

using Wave = sim::SimParameter::Wave;
using Action = sim::FaultRule::Action;

sim::SimMessage StreamMessage(std::uint8_t command, int afterMs, std::uint16_t message = 0,
                              std::uint16_t button1 = 0, std::uint16_t button2 = 0) {
    sim::SimMessage m;
    m.command = command;
    m.afterLinkMs = afterMs;
    m.fromStream = true;
    m.message = message;
    m.button1 = button1;
    m.button2 = button2;
    return m;
}

sim::SimEvent StreamEvent(std::uint8_t command, int afterMs, bool ack = false) {
    sim::SimEvent e;
    e.command = command;
    e.afterLinkMs = afterMs;
    e.fromStream = true;
    e.ack = ack;
    e.payload = {0x04, 0xB5};
    return e;
}

// Four parameters streaming constants; the third is refused.
sim::Scenario FourParameters() {
    sim::Scenario s;
    for (std::uint16_t code : {0x101, 0x102, 0x103, 0x104})
        s.parameters.push_back(Param(code, 0x21, Wave::Constant, 10));
    s.refusedParameters = {0x103};
    s.streamIntervalMs = 50;
    return s;
}

std::vector<LiveParam> FourTiles() {
    return {{0x101, QStringLiteral("Rotação"), 0, 100, true},
            {0x102, QStringLiteral("Temperatura"), 0, 0, false},
            {0x103, QStringLiteral("Desconhecido"), 0, 0, false},
            {0x104, QStringLiteral("Pressão"), 0, 0, false}};
}

TEST_F(LiveFixture, StartRequestsEachParameterAndMarksTheRefusedOne) {
    ASSERT_TRUE(StartSession(FourParameters())) << Said();
    OpenLive(FourTiles());
    ASSERT_TRUE(WaitStreaming()) << Said();
    const std::vector<int> expected = {0x32, 0x36, 0x30, 0x30, 0x30, 0x30, 0x31};
    const std::vector<int> sent = LiveRequests();
    ASSERT_GE(sent.size(), expected.size()) << Said();
    EXPECT_EQ(std::vector<int>(sent.begin(), sent.begin() + 7), expected) << Said();
    ASSERT_TRUE(SpinUntil([&] { return Shown(0) == QStringLiteral("10.0"); })) << Said();
    EXPECT_EQ(Shown(1), QStringLiteral("10.0"));
    EXPECT_EQ(Shown(2), live->Text("IDS_22"));
    EXPECT_EQ(Shown(3), QStringLiteral("10.0"));
    // One row of tiles at 1366 pixels: three fit, the fourth wraps.
    EXPECT_EQ(Tile(0)->pos(), QPoint(0, 0));
    EXPECT_EQ(Tile(2)->pos().y(), 0);
    EXPECT_EQ(Tile(3)->pos(), QPoint(0, Tile(0)->height()));

    live->btnBack->click();
    ASSERT_TRUE(WaitLiveClosed()) << Said();
    EXPECT_FALSE(live->ReaderRunning());
    const std::vector<int> all = LiveRequests();
    EXPECT_EQ(std::vector<int>(all.end() - 2, all.end()), (std::vector<int>{0x32, 0x36})) << Said();
    EXPECT_EQ(live->ParamCount(), 0);
}

TEST_F(LiveFixture, EachFormatShowsAsTheTileDrawsIt) {
    struct Case {
        std::uint16_t code;
        sim::SimParameter param;
        QString shown;
    };
    const auto raw = [](std::uint16_t code, std::uint8_t format, std::vector<double> values) {
        sim::SimParameter p = Param(code, format, Wave::Raw);
        p.values = std::move(values);
        return p;
    };
    const auto text = [](std::uint16_t code, std::uint8_t format, std::string t, bool oneFrame) {
        sim::SimParameter p = Param(code, format, Wave::Text);
        p.text = std::move(t);
        p.textInOneFrame = oneFrame;
        return p;
    };
    sim::SimParameter hex = Param(0x208, 0x8E, Wave::Raw);
    hex.raw = {{0x12, 0x34, 0x56, 0x78}}; // as sent: the codec keeps them reversed
    const std::vector<Case> cases = {
        {0x201, Param(0x201, 0x21, Wave::Constant, 10), QStringLiteral("10.0")},
        {0x202, raw(0x202, 0x81, {12.7}), QStringLiteral("12")},
        {0x203, text(0x203, 0x60, "ABC", true), QStringLiteral("ABC")},
        {0x205, raw(0x205, 0x91, {3725}), QStringLiteral("1:02:05")},
        {0x206, raw(0x206, 0x8F, {1}), QStringLiteral("Ligado")},
        {0x207, raw(0x207, 0x07, {1}), QStringLiteral("FORMATO DESC: 7")},
        {0x208, hex, QStringLiteral("78563412")},
        {0x209, raw(0x209, 0x21, {std::numeric_limits<double>::quiet_NaN()}), QString()},
        {0x20A, raw(0x20A, 0x8F, {99}), QString()},
        {0x20B, raw(0x20B, 0x93, {5}), QStringLiteral("8-10100000-1")},
        {0x20C, raw(0x20C, 0xA0, {1}), QStringLiteral("FORMATO DESC: A0")},
    };
    sim::Scenario s;
    s.streamIntervalMs = 40;
    s.recordsPerFrame = 4;
    std::vector<LiveParam> tiles;
    for (const Case& c : cases) {
        s.parameters.push_back(c.param);
        tiles.push_back({c.code, QString::number(c.code, 16), 0, 0, false});
    }
    ASSERT_TRUE(StartSession(s)) << Said();
    OpenLive(tiles);
    ASSERT_TRUE(WaitStreaming()) << Said();
    ASSERT_TRUE(SpinUntil([&] { return Shown(0) == cases[0].shown; })) << Said();
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].shown.toStdString());
        const int tile = static_cast<int>(i);
        EXPECT_TRUE(SpinUntil([&] { return Shown(tile) == cases[i].shown; }))
            << "shows [" << Shown(tile).toStdString() << "]";
    }
}

// A text over several value frames grows frame by frame and shows whole once its last chunk
// came, without the NULs that pad it.
TEST_F(LiveFixture, TextOverSeveralFramesShowsWhole) {
    sim::SimParameter p = Param(0x204, 0x6F, Wave::Text);
    p.text = "PARTIDA A FRIO OK";
    p.textInOneFrame = false;
    sim::Scenario s;
    s.parameters = {p};
    s.streamIntervalMs = 150;
    ASSERT_TRUE(StartSession(s)) << Said();
    OpenLive({{0x204, QStringLiteral("Estado"), 0, 0, false}});
    ASSERT_TRUE(WaitStreaming()) << Said();
    QStringList seen;
    EXPECT_TRUE(SpinUntil(
        [&] {
            if (seen.isEmpty() || seen.back() != Shown(0))
                seen.push_back(Shown(0));
            return Shown(0) == QStringLiteral("PARTIDA A FRIO OK");
        },
        10000))
        << seen.join(u'|').toStdString();
    for (const QString& t : seen)
        EXPECT_FALSE(t.contains(QChar(0)));
}

// A text kept for its next chunk belongs to its stream: the next session, on a scanner that
// refuses that parameter, shows it refused and never the old text.
TEST_F(LiveFixture, TextOfAFinishedSessionIsNotShownInTheNext) {
    sim::SimParameter t = Param(0x210, 0x6F, Wave::Text);
    t.text = "PARTIDA";
    sim::Scenario s;
    s.parameters = {Param(0x211, 0x21, Wave::Constant, 10), t};
    s.streamIntervalMs = 30;
    const std::vector<LiveParam> tiles = {{0x211, QStringLiteral("A"), 0, 0, false},
                                          {0x210, QStringLiteral("Estado"), 0, 0, false}};
    ASSERT_TRUE(StartSession(s)) << Said();
    OpenLive(tiles);
    ASSERT_TRUE(WaitStreaming()) << Said();
    ASSERT_TRUE(SpinUntil([&] { return Shown(1) == QStringLiteral("PARTIDA"); })) << Said();
    live->btnBack->click();
    ASSERT_TRUE(WaitLiveClosed()) << Said();

    serial.Close();
    s.refusedParameters = {0x210};
    ASSERT_TRUE(StartSession(s)) << Said();
    OpenLive(tiles);
    ASSERT_TRUE(WaitStreaming()) << Said();
    ASSERT_TRUE(SpinUntil([&] { return Shown(0) == QStringLiteral("10.0"); })) << Said();
    ASSERT_TRUE(RedrawnAfter(3)) << Said();
    EXPECT_EQ(Shown(1), live->Text("IDS_22"));
}

TEST_F(LiveFixture, ValuesOutOfTheLimitsShowDarkRedWithTheBarFull) {
    sim::Scenario s;
    s.parameters = {Param(0x301, 0x11, Wave::Constant, 150)};
    ASSERT_TRUE(StartSession(s)) << Said();
    OpenLive({{0x301, QStringLiteral("Carga"), 0, 100, true}});
    ASSERT_TRUE(WaitStreaming()) << Said();
    ASSERT_TRUE(SpinUntil([&] { return Shown(0) == QStringLiteral("150.0"); })) << Said();
    EXPECT_EQ(Tile(0)->FigureColour(), QColor(0x80, 0, 0));
    EXPECT_EQ(Tile(0)->BarPosition(), 100.0);
    EXPECT_EQ(Tile(0)->BarColour(), QColor(0xFF, 0, 0));
}

// ---------------------------------------------------------------------------------------------
// Chart visits.

sim::Scenario SevenParameters() {
    sim::Scenario s;
    for (std::uint16_t code = 0x401; code <= 0x407; ++code)
        s.parameters.push_back(Param(code, 0x21, Wave::Sine, 50));
    s.parameters[0].amplitude = 20;
    s.parameters[1].amplitude = 10;
    s.streamIntervalMs = 50;
    return s;
}

std::vector<LiveParam> SevenTiles() {
    std::vector<LiveParam> out;
    for (int code = 0x401; code <= 0x407; ++code)
        out.push_back({code, QStringLiteral("P%1").arg(code, 0, 16), 0, 100, code == 0x401});
    return out;
}

TEST_F(LiveFixture, ChartButtonNeedsOneToSixMarkedTiles) {
    ASSERT_TRUE(StartSession(SevenParameters())) << Said();
    OpenLive(SevenTiles());
    ASSERT_TRUE(WaitStreaming()) << Said();
    live->btnGraficos->click();
    ASSERT_EQ(presenter.messages.size(), 1u);
    EXPECT_EQ(presenter.messages[0].Msg, live->Text("IDS_15"));
    for (int i = 0; i < 7; ++i)
        Tile(i)->SetChartMarked(true);
    live->btnGraficos->click();
    ASSERT_EQ(presenter.messages.size(), 2u);
    EXPECT_EQ(presenter.messages[1].Msg, live->Text("IDS_20"));
    EXPECT_EQ(live->state(), LiveScreen::State::Running);
    EXPECT_TRUE(live->ReaderRunning());
}

TEST_F(LiveFixture, VisitChartsTheMarkedTilesAndRearmsTheStream) {
    ASSERT_TRUE(StartSession(SevenParameters())) << Said();
    OpenLive(SevenTiles());
    ASSERT_TRUE(WaitStreaming()) << Said();
    Tile(1)->SetChartMarked(true);
    Tile(0)->SetChartMarked(true);
    live->btnCongelar->click(); // frozen before the visit
    const std::size_t before = LiveRequests().size();
    bool visited = false;
    DuringVisit([&](TfrmGraficos& g) {
        visited = true;
        EXPECT_EQ(g.ParamsCount(), 2);
        EXPECT_EQ(g.Param(0).codigo, 0x401);
        EXPECT_EQ(g.Param(1).codigo, 0x402);
        EXPECT_NE(g.gUnificado, nullptr);
        EXPECT_EQ(g.lblSistema->text(), live->lblSistema->text());
        // Both charts and the unified chart receive values.
        EXPECT_TRUE(SpinUntil([&] {
            return g.Param(0).grafico->HasPoints() && g.Param(1).grafico->HasPoints() &&
                   g.gUnificado->IndexTimeElapsed > 5;
        }));
        // The wheel over a chart scrolls the screen by its step (a chart passes the wheel on
        // to nothing that holds it), as it does over the space between charts.
        QScrollBar* bar = g.ScrollBox->verticalScrollBar();
        EXPECT_GT(bar->maximum(), 150);
        const auto wheel = [](QWidget* w) {
            const QPointF at(w->width() / 2.0, w->height() / 2.0);
            QWheelEvent e(at, w->mapToGlobal(at), {}, {0, -120}, Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
            QApplication::sendEvent(w, &e);
        };
        wheel(g.Param(1).grafico->graf01);
        EXPECT_EQ(bar->value(), 50);
        wheel(g.gUnificado->graf01);
        EXPECT_EQ(bar->value(), 100);
        wheel(g.ScrollBox->viewport());
        EXPECT_EQ(bar->value(), 150);
        return true;
    });
    live->btnGraficos->click();
    ASSERT_TRUE(visited) << Said();
    ASSERT_TRUE(WaitStreaming()) << Said();
    EXPECT_EQ(live->GraficosCount(), 0);
    EXPECT_EQ(live->btnCongelar->text(), live->Text("IDS_19"));
    EXPECT_FALSE(live->Freeze());
    // Stop by the reader and context reset; the charts' own requests and start; their stop and
    // reset; the stream armed again with every parameter.
    std::vector<int> sent = LiveRequests();
    sent.erase(sent.begin(), sent.begin() + static_cast<long>(before));
    std::erase(sent, reqKeepAlive);
    const std::vector<int> expected = {0x32, 0x36, 0x30, 0x30, 0x31, 0x32, 0x36, 0x30,
                                       0x30, 0x30, 0x30, 0x30, 0x30, 0x30, 0x31};
    EXPECT_EQ(sent, expected) << Said();
}

// The diagnosis screen shows one live screen again and again: each showing starts live, whatever
// the last one left, with the freeze button's captions in the interface language.
TEST_F(LiveFixture, EachShowingStartsLiveWithTheFreezeCaptionsOfItsLanguage) {
    struct Showing {
        int language;
        const char* live;   // at the start
        const char* frozen; // after a press
        const char* again;  // after a second press
    };
    const Showing showings[] = {
        {1, "&Congelar", "&Descongelar", "&Congelar"},
        {3, "Freeze", "&Unfreeze", "&Freeze"},
        {2, "Congele", "&Descongelar", "&Congelar"},
    };
    sim::Scenario s;
    s.parameters = {Param(0x701, 0x21, Wave::Constant, 10)};
    s.streamIntervalMs = 50;
    const std::vector<LiveParam> tiles = {{0x701, QStringLiteral("Rotação"), 0, 0, false}};
    ASSERT_TRUE(StartSession(s)) << Said();
    for (const Showing& showing : showings) {
        SCOPED_TRACE(showing.language);
        settings->setIdioma(showing.language);
        if (live)
            ShowLive(tiles);
        else
            OpenLive(tiles);
        ASSERT_TRUE(WaitStreaming()) << Said();
        EXPECT_FALSE(live->Freeze());
        EXPECT_EQ(live->btnCongelar->text(), showing.live);
        EXPECT_TRUE(SpinUntil([&] { return Shown(0) == QStringLiteral("10.0"); })) << Said();
        live->btnCongelar->click();
        EXPECT_TRUE(live->Freeze());
        EXPECT_EQ(live->btnCongelar->text(), showing.frozen);
        live->btnCongelar->click();
        EXPECT_FALSE(live->Freeze());
        EXPECT_EQ(live->btnCongelar->text(), showing.again);
        live->btnCongelar->click(); // left frozen for the next showing
        EXPECT_TRUE(live->Freeze());
        live->btnBack->click();
        ASSERT_TRUE(WaitLiveClosed()) << Said();
    }
}

TEST_F(LiveFixture, TwoFastZoomsMakeOneVisitWithOneFullHeightChart) {
    ASSERT_TRUE(StartSession(SevenParameters())) << Said();
    OpenLive(SevenTiles());
    ASSERT_TRUE(WaitStreaming()) << Said();
    int visits = 0;
    DuringVisit([&](TfrmGraficos& g) {
        ++visits;
        EXPECT_EQ(g.ParamsCount(), 1);
        EXPECT_EQ(g.Param(0).codigo, 0x403);
        EXPECT_EQ(g.gUnificado, nullptr);
        EXPECT_GT(g.Param(0).grafico->height(), 300);
        return true;
    });
    Q_EMIT Tile(2)->ZoomClick(2);
    Q_EMIT Tile(2)->ZoomClick(2);
    ASSERT_TRUE(SpinUntil([&] { return visits == 1; })) << Said();
    ASSERT_TRUE(WaitStreaming()) << Said();
    EXPECT_EQ(CountLive(reqResetContext), 3) << Said();
    // No second visit, up to the close: its reset is the only one after the visit's.
    live->btnBack->click();
    ASSERT_TRUE(WaitLiveClosed()) << Said();
    EXPECT_EQ(visits, 1);
    EXPECT_EQ(CountLive(reqResetContext), 4) << Said();
}

// Zooms and the chart button while the start still asks for its parameters: one visit, once the
// stream has started, with the zoomed tile alone.
TEST_F(LiveFixture, VisitAskedDuringTheStartRunsOnceWhenItEnds) {
    sim::Scenario s = SevenParameters();
    s.faultRules = {{reqAddParam, Action::Delay, 0, -1, 100}};
    ASSERT_TRUE(StartSession(s)) << Said();
    OpenLive(SevenTiles());
    bool asked = false;
    DuringTheStart(2, [&] {
        asked = true;
        Q_EMIT Tile(2)->ZoomClick(2);
        live->btnGraficos->click();
        Q_EMIT Tile(2)->ZoomClick(2);
    });
    int visits = 0;
    int startsBefore = 0;
    DuringVisit([&](TfrmGraficos& g) {
        ++visits;
        startsBefore = CountLive(reqStartStream);
        EXPECT_EQ(g.ParamsCount(), 1);
        EXPECT_EQ(g.Param(0).codigo, 0x403);
        return true;
    });
    ASSERT_TRUE(SpinUntil([&] { return visits == 1; })) << Said();
    EXPECT_TRUE(asked);
    // The start's stream and the chart screen's own.
    EXPECT_EQ(startsBefore, 2) << Said();
    ASSERT_TRUE(WaitStreaming()) << Said();
    EXPECT_EQ(CountLive(reqResetContext), 3) << Said();
    // No second visit, up to the close: its reset is the only one after the visit's.
    live->btnBack->click();
    ASSERT_TRUE(WaitLiveClosed()) << Said();
    EXPECT_EQ(visits, 1);
    EXPECT_EQ(CountLive(reqResetContext), 4) << Said();
}

// What each format charts, on the single charts and the unified one: integers as the tile shows
// them; texts and values that are not finite never reach a chart or its Y range (a channel keeps
// its last number).
TEST_F(LiveFixture, ChartsTakeOnlyFiniteNumbersWithIntegersTruncated) {
    constexpr double kInf = std::numeric_limits<double>::infinity();
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        sim::SimParameter param;
        std::optional<double> plotted; // every point's value, or no point at all
    };
    const auto raw = [](std::uint16_t code, std::uint8_t format, std::vector<double> values) {
        sim::SimParameter p = Param(code, format, Wave::Raw);
        p.values = std::move(values);
        return p;
    };
    const auto text = [](std::uint16_t code, std::uint8_t format, std::string t) {
        sim::SimParameter p = Param(code, format, Wave::Text);
        p.text = std::move(t);
        return p;
    };
    sim::SimParameter hex = Param(0x504, 0x8E, Wave::Raw);
    hex.raw = {{0x41, 0x20, 0x00, 0x00}}; // 10.0 if read as a number
    const std::vector<Case> cases = {
        {"three_characters", text(0x501, 0x60, "ABC"), std::nullopt},
        {"text", text(0x502, 0x6F, "PARTIDA"), std::nullopt},
        {"integer", raw(0x503, 0x81, {12.7}), 12.0},
        {"hex", hex, std::nullopt},
        {"nan_between_numbers", raw(0x505, 0x21, {5, kNaN}), 5.0},
        {"infinities_between_numbers", raw(0x506, 0x21, {5, kInf, 5, -kInf}), 5.0},
    };
    sim::Scenario s;
    s.streamIntervalMs = 20;
    std::vector<LiveParam> tiles;
    for (const Case& c : cases) {
        s.parameters.push_back(c.param);
        tiles.push_back({c.param.code, QString::fromUtf8(c.name), 0, 0, false});
    }
    ASSERT_TRUE(StartSession(s)) << Said();
    OpenLive(tiles);
    ASSERT_TRUE(WaitStreaming()) << Said();
    // The integer tile has had its format, so the chart gets its precision.
    ASSERT_TRUE(SpinUntil([&] { return Shown(2) == QStringLiteral("12"); })) << Said();
    for (int i = 0; i < static_cast<int>(cases.size()); ++i)
        Tile(i)->SetChartMarked(true);
    bool visited = false;
    DuringVisit([&](TfrmGraficos& g) {
        visited = true;
        std::vector<std::pair<double, double>> yRanges;
        for (int i = 0; i < static_cast<int>(cases.size()); ++i)
            yRanges.emplace_back(g.Param(i).grafico->graf01->YAxisMin(),
                                 g.Param(i).grafico->graf01->YAxisMax());
        StripChart* unified = g.gUnificado->graf01;
        EXPECT_TRUE(SpinUntil([&] {
            return g.Param(2).grafico->HasPoints() && unified->ChannelPointCount(2) > 0 &&
                   unified->ChannelPointCount(4) > 0 && unified->ChannelPointCount(5) > 0 &&
                   g.gUnificado->IndexTimeElapsed > 40;
        }));
        for (int i = 0; i < static_cast<int>(cases.size()); ++i) {
            SCOPED_TRACE(cases[static_cast<std::size_t>(i)].name);
            const std::optional<double> plotted = cases[static_cast<std::size_t>(i)].plotted;
            StripChart* chart = g.Param(i).grafico->graf01;
            if (!plotted) {
                EXPECT_EQ(chart->PointCount(), 0);
                EXPECT_EQ(chart->YAxisMin(), yRanges[static_cast<std::size_t>(i)].first);
                EXPECT_EQ(chart->YAxisMax(), yRanges[static_cast<std::size_t>(i)].second);
                EXPECT_EQ(unified->ChannelPointCount(i), 0);
                continue;
            }
            EXPECT_GT(chart->PointCount(), 0);
            for (int k = 0; k < chart->PointCount(); ++k)
                EXPECT_EQ(chart->ValueAt(k), *plotted) << "point " << k;
            EXPECT_GT(unified->ChannelPointCount(i), 0);
            for (const QCPGraphData& d : *unified->ValueGraph(i)->data())
                EXPECT_EQ(d.value, *plotted) << "at " << d.key;
        }
        EXPECT_TRUE(std::isfinite(unified->YAxisMin()));
        EXPECT_TRUE(std::isfinite(unified->YAxisMax()));
        return true;
    });
    live->btnGraficos->click();
    ASSERT_TRUE(visited) << Said();
    ASSERT_TRUE(WaitStreaming()) << Said();
}

// ---------------------------------------------------------------------------------------------
// The scanner's messages.

TEST_F(LiveFixture, ScannerMessagesAreAcknowledgedShownAndAnswered) {
    sim::Scenario s;
    s.parameters = {Param(0x601, 0x21, Wave::Constant, 1)};
    sim::SimMessage timedText = StreamMessage(ansTimedTextMessage, 850, 2); // replaces the window
    timedText.text = "a 90\xB0"
                     "C";
    s.messages = {StreamMessage(ansMessage, 100, 5, 10, 11),  // two buttons: the second chosen
                  StreamMessage(ansMessage, 400, 5, 12, 999), // one button text
                  StreamMessage(ansMessage, 700, 2),          // none: a window until 0x54
                  timedText, StreamMessage(ansRemoveMessages, 1000)};
    ASSERT_TRUE(StartSession(s)) << Said();
    presenter.buttons = {2, 1};
    OpenLive({{0x601, QStringLiteral("A"), 0, 0, false}});
    ASSERT_TRUE(WaitStreaming()) << Said();
    ASSERT_TRUE(SpinUntil([&] { return CountAcks(ansRemoveMessages) == 1; })) << Said();
    ASSERT_TRUE(SpinUntil([&] { return !live->DiagMsgForm; })) << Said();
    EXPECT_EQ(CountAcks(ansMessage), 3);
    EXPECT_EQ(CountAcks(ansTimedTextMessage), 1);
    const std::vector<sim::Bytes> answers = Payloads(reqMessageAnswer);
    ASSERT_EQ(answers.size(), 2u) << Said();
    EXPECT_EQ(answers[0].back(), 11);
    EXPECT_EQ(answers[1].back(), 12);
    // The start's wait window, the message, and the timed text in its place.
    ASSERT_EQ(presenter.windows.size(), 3u);
    EXPECT_EQ(presenter.windows[1].msg, QStringLiteral("Ligue a ignição"));
    EXPECT_EQ(presenter.windows[2].msg, QStringLiteral("Ligue a ignição a 90°C"));
    EXPECT_EQ(presenter.liveBefore[2], 0) << "shown in place of the message's window";
    EXPECT_TRUE(live->ReaderRunning());
}

// ---------------------------------------------------------------------------------------------
// Losing the link, the scanner or the stop.

struct LossCase {
    const char* name;
    std::function<void(sim::Scenario&)> scenario;
    const char* said; // the dialog shown, or nullptr
};

void PrintTo(const LossCase& c, std::ostream* os) {
    *os << c.name;
}

class LiveLoss : public LiveFixture, public ::testing::WithParamInterface<LossCase> {};

TEST_P(LiveLoss, ClosesTheScreenAndSendsNothingAfter) {
    sim::Scenario s;
    s.parameters = {Param(0x701, 0x21, Wave::Sine, 5)};
    s.streamIntervalMs = 30;
    GetParam().scenario(s);
    ASSERT_TRUE(StartSession(s)) << Said();
    OpenLive({{0x701, QStringLiteral("A"), 0, 0, false}});
    ASSERT_TRUE(WaitLiveClosed()) << Said();
    EXPECT_FALSE(live->ReaderRunning());
    EXPECT_EQ(live->reader(), nullptr) << "the reader is joined and gone";
    EXPECT_EQ(Tile(0), nullptr);
    EXPECT_TRUE(live->findChildren<TcontFrame*>().isEmpty()) << "the tiles are freed";
    EXPECT_FALSE(serial.Connected());
    if (GetParam().said != nullptr) {
        EXPECT_TRUE(presenter.Said(live->Text(GetParam().said))) << Said();
    }
    // After the stream's start, up to the close and after it: probes at most.
    const std::vector<int> sent = LiveRequestsOnceLetGo();
    const auto start = std::find(sent.rbegin(), sent.rend(), reqStartStream);
    ASSERT_NE(start, sent.rend()) << Said();
    EXPECT_TRUE(std::all_of(sent.rbegin(), start, [](int c) { return c == reqKeepAlive; }))
        << Said();
    EXPECT_FALSE(serial.Connected());
    EXPECT_EQ(ScannerHold::Count(), 0);
}

const LossCase kLossCases[] = {
    {"LinkInactive", [](sim::Scenario& s) { s.events = {StreamEvent(ansLinkInactive, 200)}; },
     "IDS_1"},
    {"SilentScanner",
     [](sim::Scenario& s) {
         s.streamPauseAfterMs = 200;
         s.streamPauseMs = 60000;
         s.faultRules = {{reqKeepAlive, Action::Silence, 0, -1}};
     },
     "IDS_33"},
    {"HangUp", [](sim::Scenario& s) { s.hangUpAfterStreamMs = 200; }, nullptr},
};

INSTANTIATE_TEST_SUITE_P(Live, LiveLoss, ::testing::ValuesIn(kLossCases),
                         [](const auto& param) { return std::string(param.param.name); });

// The scanner falls silent, from the stream's start or after values for five keep-alive periods:
// three probes go out unanswered after the last frame read, and the line is given up.
TEST_F(LiveFixture, SilentScannerGetsThreeProbesBeforeGivingUp) {
    struct Case {
        const char* name;
        int valuesForMs;
    };
    for (const Case c : {Case{"silent from the start", 0}, Case{"silent after values", 1500}}) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        sim::Scenario s;
        s.parameters = {Param(0x701, 0x21, Wave::Sine, 5)};
        s.streamPauseAfterMs = c.valuesForMs;
        s.streamPauseMs = 60000;
        s.faultRules = {{reqKeepAlive, Action::Silence, 0, -1}};
        ASSERT_TRUE(StartSession(s)) << Said();
        traffic.Clear();
        serial.SetTrafficSink(&traffic);
        serial.SetDebug(true);
        int probesAtDialog = -1;
        presenter.whileShown = [&](const MessageRequest& r) {
            if (r.Msg == live->Text("IDS_33"))
                probesAtDialog = traffic.WrittenSinceLastRead(QStringLiteral("DA"));
        };
        OpenLive({{0x701, QStringLiteral("A"), 0, 0, false}});
        ASSERT_TRUE(WaitLiveClosed()) << Said();
        EXPECT_EQ(probesAtDialog, 3) << Said();
        EXPECT_EQ(traffic.WrittenSinceLastRead(QStringLiteral("DA")), 3) << Said();
        if (c.valuesForMs > 0) {
            EXPECT_GT(traffic.FramesRead(QStringLiteral("35")), 0) << Said();
        }
    }
}

// A scanner that falls silent as the screen starts: two requests wait out their time, the others
// are still written, and the reader's unanswered probes give the line up; not a wait per
// parameter with the screen deaf to Back.
TEST_F(LiveFixture, ScannerSilentAtTheStartCostsTwoWaits) {
    sim::Scenario s = SevenParameters();
    for (const int request : {reqAddParam, reqStartStream, reqKeepAlive})
        s.faultRules.push_back({request, Action::Silence, 0, -1});
    s.streamPauseAfterMs = 0;
    s.streamPauseMs = 60000;
    ASSERT_TRUE(StartSession(s)) << Said();
    serial.SetTrafficSink(&traffic);
    serial.SetDebug(true);
    OpenLive(SevenTiles());
    ASSERT_TRUE(WaitLiveClosed()) << Said();
    const std::vector<int> sent = LiveRequestsOnceLetGo();
    EXPECT_EQ(Count(sent, reqAddParam), 7) << Said();
    EXPECT_EQ(Count(sent, reqStartStream), 1) << Said();
    EXPECT_EQ(Count(sent, reqKeepAlive), 3) << Said();
    EXPECT_TRUE(presenter.Said(live->Text("IDS_33"))) << Said();
    // A wait per request would be eight; each asked for the start's bound.
    EXPECT_EQ(live->WaitsRunOut(), 2);
    EXPECT_EQ(traffic.TimeOuts(), std::vector<int>(2, liveTimeouts.ExchangeMs));
}

// A stop asked of a reader that has ended (or never ran) leaves it ended: the screen's wait for
// it is over at once.
TEST_F(LiveFixture, StopAskedOfAnEndedReaderLeavesItEnded) {
    struct NoHost : LiveReaderHost {
        void ProcessaParams(const std::vector<TPIDResult>&) override {}
        void ProcessDiagMessages(const ScannerMessage&) override {}
        void RemoveDiagMessages() override {}
        void ProcessaProtocoloInativo() override {}
        void ProcessaDisconectado() override {}
        void PortLost() override {}
    } host;
    QObject context;
    LiveReader reader(serial, frame, KeepAlive, host, &context, liveTimeouts);
    reader.FinalizaContinuo();
    EXPECT_EQ(reader.status(), LiveReader::Ended);
    EXPECT_FALSE(reader.Running());
    // With the port closed the reader ends on its first turn; a stop after that changes nothing.
    reader.Begin();
    ASSERT_TRUE(SpinUntil([&] { return !reader.Running(); }));
    reader.FinalizaContinuo();
    EXPECT_FALSE(reader.Running());
    reader.StopAndWait(1000);
    EXPECT_TRUE(reader.isFinished());
}

// The scanner never acknowledges a stop: Back still ends the chart screen and then the live
// screen, each reader giving up on the acknowledgement after its bound.
TEST_F(LiveFixture, StopNeverAcknowledgedStillEnds) {
    sim::Scenario s = FourParameters();
    s.stopNeverAcked = true;
    ASSERT_TRUE(StartSession(s)) << Said();
    OpenLive(FourTiles());
    ASSERT_TRUE(WaitStreaming()) << Said();
    bool visited = false;
    DuringVisit([&](TfrmGraficos&) { return visited = true; });
    Q_EMIT Tile(0)->ZoomClick(0);
    ASSERT_TRUE(SpinUntil([&] { return visited && live->frmGraficos == nullptr; })) << Said();
    ASSERT_TRUE(WaitStreaming()) << Said();
    live->btnBack->click();
    ASSERT_TRUE(WaitLiveClosed()) << Said();
    EXPECT_FALSE(live->ReaderRunning());
    const std::vector<int> all = LiveRequests();
    EXPECT_EQ(all.back(), reqResetContext) << Said();
}

TEST_F(LiveFixture, StrayStopAcknowledgementDoesNotEndTheReader) {
    sim::Scenario s = FourParameters();
    s.events = {StreamEvent(reqStopStream, 150, true)};
    // After it, a removal of the messages, which the reader acknowledges.
    s.messages = {StreamMessage(ansRemoveMessages, 300)};
    ASSERT_TRUE(StartSession(s)) << Said();
    OpenLive(FourTiles());
    ASSERT_TRUE(WaitStreaming()) << Said();
    // The start's own stop is acknowledged once; the second acknowledgement is the stray one.
    const auto strayAcks = [this] {
        int n = 0;
        for (const auto& e : scanner->transcript().Entries())
            n += e.direction == sim::TranscriptEntry::Direction::Out && e.IsAckOf(reqStopStream);
        return n;
    };
    ASSERT_TRUE(SpinUntil([&] { return strayAcks() == 2; })) << Said();
    // The reader has read past the stray acknowledgement.
    ASSERT_TRUE(SpinUntil([&] { return CountAcks(ansRemoveMessages) == 1; })) << Said();
    EXPECT_TRUE(live->ReaderRunning());
    EXPECT_EQ(live->state(), LiveScreen::State::Running);
}

TEST_F(LiveFixture, HangUpDuringAVisitClosesBothScreens) {
    ASSERT_TRUE(StartSession(SevenParameters())) << Said();
    OpenLive(SevenTiles());
    ASSERT_TRUE(WaitStreaming()) << Said();
    bool visited = false;
    DuringVisit([&](TfrmGraficos&) {
        visited = true;
        scanner->HangUp();
        return false;
    });
    Q_EMIT Tile(0)->ZoomClick(0);
    ASSERT_TRUE(WaitLiveClosed()) << Said();
    EXPECT_TRUE(visited);
    EXPECT_EQ(live->frmGraficos, nullptr);
    EXPECT_FALSE(live->ReaderRunning());
    EXPECT_EQ(live->reader(), nullptr) << "the reader is joined and gone";
    EXPECT_TRUE(live->findChildren<TcontFrame*>().isEmpty()) << "the tiles are freed";
    EXPECT_EQ(ScannerHold::Count(), 0);
}

TEST_F(LiveFixture, RemovalDuringAMessageClosesWithoutDeadlock) {
    sim::Scenario s;
    s.parameters = {Param(0x601, 0x21, Wave::Constant, 1)};
    s.messages = {StreamMessage(ansMessage, 100, 5, 10, 11)};
    ASSERT_TRUE(StartSession(s)) << Said();
    bool removed = false;
    presenter.whileShown = [&](const MessageRequest& r) {
        if (r.Caption == live->Text("IDS_9")) {
            serial.Close(); // what the USB removal handler does
            removed = true;
        }
    };
    OpenLive({{0x601, QStringLiteral("A"), 0, 0, false}});
    ASSERT_TRUE(WaitLiveClosed()) << Said();
    EXPECT_TRUE(removed);
    EXPECT_FALSE(live->ReaderRunning());
}

// ---------------------------------------------------------------------------------------------
// Leaving during the start, a late answer, and the port search held off.

TEST_F(LiveFixture, BackDuringTheStartClosesOnceWhenItEnds) {
    sim::Scenario s = FourParameters();
    s.faultRules = {{reqAddParam, Action::Delay, 0, -1, 150}};
    ASSERT_TRUE(StartSession(s)) << Said();
    OpenLive(FourTiles());
    bool pressed = false;
    DuringTheStart(0, [&] {
        pressed = true;
        live->btnBack->click();
    });
    ASSERT_TRUE(WaitLiveClosed()) << Said();
    EXPECT_TRUE(pressed);
    EXPECT_EQ(CountLive(reqStartStream), 1) << Said();
    EXPECT_EQ(CountLive(reqResetContext), 2) << Said();
    EXPECT_FALSE(live->ReaderRunning());
}

// Freeze pressed during the start, before its first tick and while it asks for the parameters,
// is ignored: the screen streams live with the live caption, and the next press freezes it.
TEST_F(LiveFixture, FreezeDuringTheStartIsIgnored) {
    sim::Scenario s = FourParameters();
    s.faultRules = {{reqAddParam, Action::Delay, 0, -1, 100}};
    ASSERT_TRUE(StartSession(s)) << Said();
    OpenLive(FourTiles());
    const QString liveCaption = live->btnCongelar->text();
    int presses = 0;
    const auto press = [&] {
        ASSERT_EQ(live->state(), LiveScreen::State::Starting);
        const bool frozen = live->Freeze();
        live->btnCongelar->click();
        ++presses;
        EXPECT_EQ(live->Freeze(), frozen);
        EXPECT_EQ(live->btnCongelar->text(), liveCaption);
    };
    press();
    DuringTheStart(1, press);
    ASSERT_TRUE(WaitStreaming()) << Said();
    EXPECT_EQ(presses, 2);
    EXPECT_FALSE(live->Freeze());
    EXPECT_EQ(live->btnCongelar->text(), liveCaption);
    live->btnCongelar->click();
    EXPECT_TRUE(live->Freeze());
    EXPECT_EQ(live->btnCongelar->text(), live->Text("IDS_18"));
}

// A late answer to one parameter's request, come in before the next request goes out, is not
// taken for the next one's: the refused parameter still shows it.
TEST_F(LiveFixture, LateParameterAnswerIsNotCreditedToTheNextSlot) {
    sim::Scenario s = FourParameters();
    s.refusedParameters = {0x102};
    s.faultRules = {{reqAddParam, Action::Delay, 0, 1, liveTimeouts.ExchangeMs + 100}};
    ASSERT_TRUE(StartSession(s)) << Said();
    // Holds the main thread when the second request's wait window caption is set, until the
    // first request's late answer has come in whole.
    struct Hold : QObject {
        QString caption;
        std::function<bool()> arrived;
        bool eventFilter(QObject* o, QEvent* e) override {
            if (e->type() == QEvent::WindowTitleChange && o->isWidgetType() &&
                static_cast<QWidget*>(o)->windowTitle() == caption) {
                caption.clear();
                const QDeadlineTimer bound(15000);
                while (!arrived() && !bound.hasExpired())
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            return false;
        }
    } hold;
    hold.arrived = [this] {
        // The first answer after the first parameter's request, once it is all in the port's
        // queue.
        bool asked = false;
        for (const auto& e : scanner->transcript().Entries()) {
            if (e.direction == sim::TranscriptEntry::Direction::In && e.Command() == reqAddParam)
                asked = true;
            else if (asked && e.direction == sim::TranscriptEntry::Direction::Out &&
                     e.kind == sim::TranscriptEntry::Kind::Frame)
                return serial.BytesIn() >= static_cast<int>(e.bytes.size());
        }
        return false;
    };
    OpenLive(FourTiles());
    hold.caption = live->Text("IDS_9") + QStringLiteral("1");
    qApp->installEventFilter(&hold);
    ASSERT_TRUE(WaitStreaming()) << Said();
    qApp->removeEventFilter(&hold);
    EXPECT_TRUE(SpinUntil([&] { return Shown(1) == live->Text("IDS_22"); }))
        << Shown(1).toStdString() << Said();
}

TEST_F(LiveFixture, ScannerArrivalWhileStreamingWaitsForTheScreen) {
    ASSERT_TRUE(StartSession(FourParameters())) << Said();
    ScannerDetection detection(serial, frame, *settings, lang->siLangDispatcher);
    detection.Timeouts.RetryMs = 20;
    detection.Timeouts.SettleMs = 20;
    detection.Timeouts.AnswerMs = 800;
    const QString port = QString::fromStdString(scanner->SlavePath());
    detection.ListPorts = [port] { return QStringList{port}; };
    OpenLive(FourTiles());
    ASSERT_TRUE(WaitStreaming()) << Said();
    const int identifications = CountRequests(reqIdentify);
    detection.USBIn();
    // The port search's attempt has come and been put off: it started no identification.
    ASSERT_TRUE(SpinUntil([&] { return !detection.TmrRead()->isActive(); })) << Said();
    EXPECT_FALSE(detection.Busy());
    EXPECT_EQ(CountRequests(reqIdentify), identifications) << Said();
    EXPECT_TRUE(live->ReaderRunning());
    live->btnBack->click();
    ASSERT_TRUE(WaitLiveClosed()) << Said();
}

} // namespace
} // namespace livetest
