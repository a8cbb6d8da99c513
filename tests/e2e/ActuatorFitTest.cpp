// The actuator screen on low screens and under every style: its height holds the title strip,
// the message line and the command buttons whole, from no parameter on, and is capped by the
// available area, inside which it is placed, so that Back, the message line and the command
// buttons stay reachable; the parameter rows scroll only when the area cannot hold the nine of
// them. Long names, messages and command captions from the catalogue keep the screen's width.

#include "ActuatorTestSupport.h"

#include "../common/StyleInForce.h"
#include "ui/MiddleElidedLabel.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace actuatortest {
namespace {

using Wave = sim::SimParameter::Wave;

struct Captions {
    const char* on;
    const char* off;
    const char* add;
};

const Captions kShortCaptions{"Liga", "Desliga", "Mais"};
const Captions kDemoCaptions{"Acionar", "Parar", "Reiniciar"};
// Longer than the buttons: each keeps its start.
const Captions kLongCaptions{"Acionar o componente agora", "Parar", "Ler o valor digitado"};

struct FitCase {
    const char* name;
    int params;
    QRect area;
    QRect owner; // empty: the screen has no owner
    int height;  // 0: whatever holds its parts
    bool rowsScroll;
    const char* style; // null: no style sheet
    Captions captions;
};

void PrintTo(const FitCase& c, std::ostream* os) {
    *os << c.name;
}

std::string RectText(const QRect& r) {
    return QStringLiteral("%1,%2 %3x%4")
        .arg(r.x())
        .arg(r.y())
        .arg(r.width())
        .arg(r.height())
        .toStdString();
}

QRect OnScreen(const QWidget* w) {
    return QRect(w->mapToGlobal(QPoint(0, 0)), w->size());
}

class ActuatorFit : public ActuatorFixture, public ::testing::WithParamInterface<FitCase> {
protected:
    std::unique_ptr<QWidget> owner;
};

TEST_P(ActuatorFit, StaysInsideTheAvailableArea) {
    const FitCase& c = GetParam();
    sim::Scenario s;
    std::vector<int> codes;
    for (int i = 0; i < c.params; ++i) {
        s.parameters.push_back(
            Param(static_cast<std::uint16_t>(0x101 + i), 0x21, Wave::Constant, i));
        codes.push_back(0x101 + i);
    }
    ASSERT_TRUE(StartSession(s)) << Said();
    std::optional<testsupport::StyleInForce> style;
    if (c.style != nullptr)
        style.emplace(c.style);
    if (!c.owner.isEmpty()) {
        owner = std::make_unique<QWidget>();
        owner->setGeometry(c.owner);
        act = std::make_unique<TfrmAtuadores>(serial, frame, KeepAlive, owner.get());
        act->Timeouts = actTimeouts;
    }
    const QString on = QString::fromUtf8(c.captions.on);
    const QString off = QString::fromUtf8(c.captions.off);
    const QString add = QString::fromUtf8(c.captions.add);
    OpenTest({.on = on, .off = off, .add = add, .params = codes, .area = c.area});
    ASSERT_TRUE(WaitRunning()) << Said();

    if (c.height > 0) {
        EXPECT_EQ(act->height(), c.height);
    }
    EXPECT_TRUE(c.area.contains(act->frameGeometry())) << RectText(act->frameGeometry());
    for (const QWidget* part :
         {static_cast<QWidget*>(act->btnBack), act->Panel1, static_cast<QWidget*>(act->pnlMsg),
          act->ButtonBar, static_cast<QWidget*>(act->btnAtua1),
          static_cast<QWidget*>(act->btnAtua2), static_cast<QWidget*>(act->btnAtua3)})
        EXPECT_TRUE(c.area.contains(OnScreen(part)))
            << part->objectName().toStdString() << " at " << RectText(OnScreen(part));
    testsupport::ExpectInsideSmallestScreen(act.get(),
                                            {act->btnBack, act->Panel1Caption, act->pnlMsg,
                                             act->btnAtua1, act->btnAtua2, act->btnAtua3},
                                            c.name);
    for (const auto& [button, caption] :
         {std::pair{act->btnAtua1, on}, std::pair{act->btnAtua2, off},
          std::pair{act->btnAtua3, add}})
        testsupport::ExpectCaptionWholeOrItsStart(button, caption, c.name);
    EXPECT_EQ(act->ParamScroll->verticalScrollBar()->isVisible(), c.rowsScroll);
    const int shownRows = std::min(c.params, TfrmAtuadores::kRows);
    for (int row = 0; row < TfrmAtuadores::kRows; ++row)
        EXPECT_EQ(act->ParamRows[static_cast<std::size_t>(row)]->isVisible(), row < shownRows)
            << row;

    act->btnBack->click();
    ASSERT_TRUE(WaitActClosed()) << Said();
}

const QRect kLaptop(0, 0, 1366, 768);
const QRect kLowScreen(0, 0, 800, 600);

const FitCase kFitCases[] = {
    {"FourteenOnALaptopScreen", 14, kLaptop, {}, 768, false, nullptr, kShortCaptions},
    // Centred on its owner it would run past the bottom of the area.
    {"FourteenOverAnOwnerLowOnTheScreen", 14, kLaptop, QRect(0, 120, 1366, 648), 768, false,
     nullptr, kShortCaptions},
    {"FourteenBelowAPanelOnASecondScreen", 14, QRect(1366, 32, 1366, 736),
     QRect(1366, 32, 1366, 736), 736, false, nullptr, kShortCaptions},
    {"FourteenOnAScreenTooLowForNineRows", 14, kLowScreen, {}, 600, true, nullptr, kShortCaptions},
    {"ThreeKeepTheirHeight", 3, kLaptop, kLaptop, 370, false, nullptr, kShortCaptions},
    // Under each style, with the demo catalogue's captions and with longer ones.
    {"NoneUnderWindows", 0, kLaptop, {}, 220, false, "Windows", kDemoCaptions},
    {"OneUnderWindows", 1, kLaptop, {}, 270, false, "Windows", kLongCaptions},
    {"FourteenUnderWindows", 14, kLaptop, {}, 768, false, "Windows", kDemoCaptions},
    {"NoneUnderGlossy", 0, kLaptop, {}, 220, false, "Glossy", kLongCaptions},
    // Glossy's scroll bar asks for more height than one row.
    {"OneUnderGlossy", 1, kLaptop, {}, 0, false, "Glossy", kDemoCaptions},
    {"FourteenUnderGlossy", 14, kLaptop, {}, 768, false, "Glossy", kLongCaptions},
    {"NoneUnderSky", 0, kLaptop, {}, 220, false, "Sky", kDemoCaptions},
    {"OneUnderSky", 1, kLaptop, {}, 270, false, "Sky", kLongCaptions},
    {"FourteenUnderSky", 14, kLaptop, {}, 768, false, "Sky", kDemoCaptions},
};

INSTANTIATE_TEST_SUITE_P(Actuator, ActuatorFit, ::testing::ValuesIn(kFitCases),
                         [](const auto& param) { return std::string(param.param.name); });

// The test's name, the parameters' names (as the diagnosis screen gives them, with their units)
// and the scanner's signal from the long-name catalogue: elided in the middle, so that a name's
// start and its unit show, inside the form's width; the values and the buttons keep their places.
TEST_F(ActuatorFixture, LongNamesKeepTheFormsWidth) {
    ASSERT_NO_FATAL_FAILURE(UseLongNameCatalogue());
    sim::Scenario s;
    std::vector<int> codes;
    for (int i = 0; i < 3; ++i) {
        s.parameters.push_back(
            Param(static_cast<std::uint16_t>(0x101 + i), 0x21, Wave::Constant, 1234.5));
        codes.push_back(0x101 + i);
    }
    s.streamIntervalMs = 100;
    s.reactions = {On(reqStartStream, ansSignalMessage, 3, 50)};
    ASSERT_TRUE(StartSession(s)) << Said();
    act = std::make_unique<TfrmAtuadores>(serial, frame, KeepAlive);
    act->Timeouts = actTimeouts;
    act->AvailableArea = QRect(QPoint(0, 0), testsupport::kSmallestScreen);
    act->SetAtuador(1, testsupport::LongName(QStringLiteral("Bomba de combustível")), 1, 0,
                    QStringLiteral("Liga"), QStringLiteral("Desliga"), QStringLiteral("Mais"));
    act->ClearAllParams();
    for (int code : codes)
        act->AddParam(code, testsupport::LongName(QStringLiteral("P%1").arg(code)) +
                                QStringLiteral(" (rpm)"));
    act->show();
    ASSERT_TRUE(WaitRunning()) << Said();
    ASSERT_TRUE(SpinUntil([&] {
        return !act->Blink->isActive() && !act->pnlMsg->text().isEmpty() &&
               !Value(static_cast<int>(codes.size()) - 1).isEmpty();
    })) << Said();
    QApplication::processEvents();

    testsupport::ExpectInsideSmallestScreen(act.get(),
                                            {act->btnBack, act->Panel1Caption, act->pnlMsg,
                                             act->ParamLbl[0], act->ParamVlr[0], act->ParamVlr[2],
                                             act->btnAtua3},
                                            "actuator");
    testsupport::ExpectFitsItsRoom({act.get()}, "actuator");
    for (int row = 0; row < 3; ++row) {
        SCOPED_TRACE(row);
        const auto* name =
            dynamic_cast<const MiddleElidedLabel*>(act->ParamLbl[static_cast<std::size_t>(row)]);
        ASSERT_NE(name, nullptr);
        EXPECT_EQ(name->text(), act->PIDS[row].titulo + QLatin1Char(' '));
        const QString shown = name->ShownText().trimmed();
        EXPECT_TRUE(shown.startsWith(QStringLiteral("P%1 ").arg(codes[row])))
            << shown.toStdString();
        EXPECT_TRUE(shown.endsWith(QStringLiteral("(rpm)"))) << shown.toStdString();
        EXPECT_LE(name->fontMetrics().horizontalAdvance(shown), name->contentsRect().width());
    }
    const auto* message = dynamic_cast<const MiddleElidedLabel*>(act->pnlMsg);
    ASSERT_NE(message, nullptr);
    EXPECT_NE(message->ShownText(), message->text());

    act->btnBack->click();
    ASSERT_TRUE(WaitActClosed()) << Said();
}

} // namespace
} // namespace actuatortest
