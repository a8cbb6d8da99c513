// Long catalogue names never widen the main window past the smallest screen: every page at
// 1366x768 keeps the window's width and shows its controls whole.

#include "MainWindowFixture.h"

#include "../common/LongNames.h"
#include "data/TDM.h"
#include "data/ui_text/PlainToolTip.h"
#include "shell/NavigationRules.h"
#include "shell/TfrmAdaptador.h"
#include "shell/TfrmLocalizacao.h"
#include "shell/entry/TfrmAdaptador2.h"
#include "ui/TfrmTop.h"
#include "ui/WrappedElidedLabel.h"

#include <QScrollArea>

namespace {

using testsupport::ExpectInsideSmallestScreen;

class LongNames : public MainWindowFixture {
protected:
    void SetUp() override {
        MainWindowFixture::SetUp();
        QDir root(home.path());
        ASSERT_TRUE(root.mkpath(QStringLiteral("db")));
        ASSERT_TRUE(
            testsupport::WriteLongNameCatalogue(root.filePath(QStringLiteral("db/catalogo.db"))));
        Open(testsupport::kSmallestScreen);
    }

    // Taps the first tile of the page that leads further down.
    void TapFirst() {
        const QList<TMenuItemS1*> makes = Children<TMenuItemS1>();
        if (makes.size() > 1)
            makes[1]->Btn->click(); // the first is the recordings tile
        else
            Children<TMenuItemS2>().value(0)->btn->click();
        Pump();
    }

    void ExpectInside(const char* page, std::initializer_list<const QWidget*> more = {}) {
        SCOPED_TRACE(page);
        std::vector<const QWidget*> controls{window->frmTop->btnClose};
        controls.insert(controls.end(), more.begin(), more.end());
        for (const QWidget* c : controls)
            ExpectInsideSmallestScreen(window.get(), {c}, page);
    }
};

TEST_F(LongNames, EveryPageOfTheMainWindowStaysOnTheSmallestScreen) {
    ExpectInside("makes");
    const char* levels[] = {"model groups", "models", "systems"};
    for (const char* level : levels) {
        TapFirst();
        ASSERT_FALSE(Children<TMenuItemS2>().isEmpty()) << level;
        const TMenuItemS2* first = Children<TMenuItemS2>()[0];
        ExpectInside(level, {window->btnHome, first});
        // The caption wraps inside its tile and ends in an ellipsis; the tile tells it whole.
        const auto* caption = first->findChild<WrappedElidedLabel*>();
        ASSERT_NE(caption, nullptr) << level;
        EXPECT_TRUE(caption->ShownText().elided) << level;
        EXPECT_GE(caption->ShownText().lines.size(), 2) << level;
        EXPECT_EQ(first->btn->toolTip(), PlainToolTip(first->Caption())) << level;
        EXPECT_EQ(first->Caption().size(), 200 + (level == levels[2] ? 9 : 0)) << level;
    }

    TapFirst();
    ASSERT_EQ(window->MState, msSistemaInfo);
    const QList<TfrmAdaptador*> adapters = Children<TfrmAdaptador>();
    ASSERT_FALSE(adapters.isEmpty());
    ExpectInside("system page", {adapters[0]->btnDiag, adapters[0]->btnExecutar});
    // The adapter's name wraps in the tile's head and ends in an ellipsis.
    const auto* adapterTitle = dynamic_cast<const WrappedElidedLabel*>(adapters[0]->Panel1);
    ASSERT_NE(adapterTitle, nullptr);
    EXPECT_TRUE(adapterTitle->ShownText().elided);
    const QString path = window->Label5->text();
    EXPECT_GT(window->Label5->fontMetrics().horizontalAdvance(path), window->width());

    Children<TfrmLocalizacao>().at(0)->btnDiag->click();
    Pump();
    ExpectInside("information page");

    // The recent systems keep the long path as their title.
    ASSERT_TRUE(
        DM2->GRavaSistemaUsado(1, 1, 101, 101, 3, 1201, QStringLiteral("MX0201030400"), {}, path));
    window->btnHomeClick();
    Pump();
    window->CarregaUltimosSistemas();
    Pump();
    const QList<TfrmAdaptador2*> recent = Children<TfrmAdaptador2>();
    ASSERT_EQ(recent.size(), 1);
    ExpectInside("recent systems", {recent[0]});

    // Home brings back a window of the screen's width.
    window->btnHomeClick();
    Pump();
    ExpectInside("makes again");
}

} // namespace
