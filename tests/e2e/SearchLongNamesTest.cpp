// Long system names and fault titles keep the automatic search on the smallest screen: the
// progress window elides the system's name inside itself, the panels wrap their lines inside
// their trees, and the last panel shows whole at the end of the strip.

#include "SearchTestSupport.h"

#include "../common/LongNames.h"
#include "data/ui_text/PlainToolTip.h"
#include "ui/TfrmTop.h"

#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>

namespace searchtest {
namespace {

using testsupport::ExpectFitsItsRoom;
using testsupport::ExpectInsideSmallestScreen;
using testsupport::LongName;

TEST_F(SearchFixture, LongSystemNamesStayInsideTheSmallestScreen) {
    catalogue = testsupport::OpenLongNameCatalogue(
        dir.filePath(QStringLiteral("catalogo_nomes_longos.db")));
    ASSERT_NE(catalogue, nullptr);
    DM = catalogue.get();
    StartScanner(sim::DemoScenario());
    // More panels than the strip shows at once.
    TBuscaAutomatica entry = Polo({102, 104, 102, 104});
    entry.Titulo = LongName(QStringLiteral("Volkswagen > Polo > 200 TSI >"));
    for (QString& name : entry.sistema)
        name = LongName(name);
    search = std::make_unique<TfrmDiag2>(serial, frame);
    search->Timeouts = searchTimeouts;
    search->BuscasAutomaticas = {entry};
    search->resize(testsupport::kSmallestScreen);
    search->show();

    // The progress window while a system is searched.
    TfrmDiagStatus* status = search->frmDiagStatus;
    ASSERT_TRUE(SpinUntil([&] { return status->isVisible(); })) << Said();
    ExpectInsideSmallestScreen(status, {status->Sistemalbl, status->btnCancela}, "progress");
    ExpectFitsItsRoom({status->Sistemalbl}, "progress");
    EXPECT_TRUE(entry.sistema.contains(status->Sistemalbl->text()));
    status->Sistemalbl->grab();
    EXPECT_EQ(status->Sistemalbl->toolTip(), PlainToolTip(status->Sistemalbl->text()));

    ASSERT_TRUE(Ended()) << Said();
    ASSERT_EQ(search->PanelCount(), 4);
    QScrollBar* strip = search->ScrollBox->verticalScrollBar();
    strip->setValue(strip->maximum());
    const Tdiag2Frame* last = search->Panel(3);
    ASSERT_GT(strip->maximum(), 0);
    EXPECT_GE(strip->maximum() + search->ScrollBox->viewport()->height(),
              last->y() + last->height());
    ExpectInsideSmallestScreen(search.get(), {search->frmTop->btnClose, last->btn, last->TVF},
                               "panels");
    EXPECT_EQ(last->TV->topLevelItem(0)->text(0), entry.sistema[3]);
}

} // namespace
} // namespace searchtest
