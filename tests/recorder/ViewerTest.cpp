// The recording viewer on generated recordings and the demo catalogue: tiles and titles, fault
// rows, linked zoom and scroll, cursors by time, what the viewer shows under each visual style,
// warnings, notices and errors of the loading.

#include "data/MessageDlg.h"
#include "data/ScriptedDialogPresenter.h"
#include "data/TDM.h"
#include "data/TDiagFLX.h"
#include "data/ui_text/PlainToolTip.h"
#include "link/TFrame.h"
#include "recorder/TgraficoFrame.h"
#include "recorder/viewer/TfrmGraficosVLM.h"
#include "tools/recgen/RecordingGenerator.h"
#include "ui/MiddleElidedLabel.h"
#include "ui/VisualStyles.h"

#include "../common/LongNames.h"
#include "ViewerTestSupport.h"
#include "motrix3_demo.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeWidget>
#include <QWheelEvent>

#include <functional>
#include <memory>
#include <vector>

// Qt keeps the flick-gesture recognizer that QScroller::grabGesture registers until the process
// ends without freeing it; LeakSanitizer would report it in every viewer test.
#if defined(__SANITIZE_ADDRESS__)
extern "C" const char* __lsan_default_suppressions();
// LeakSanitizer reads this list at start-up. Each 'leak:' line names a function whose allocations
// go unreported.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:QScroller::grabGesture\n";
}
#endif

namespace {

using namespace viewertest;

TEST_F(ViewerTest, OneTilePerParameterWithTitlesAndLimitsFromTheCatalogue) {
    // Slots: engine speed and battery voltage (with limits), an empty slot, mileage (no
    // limits), a code the catalogue lacks, and engine speed again.
    RecordingWriter w;
    // Three samples 10 time units apart, each with values for codes 1, 3, 104 and 999.
    for (std::uint64_t i = 0; i < 3; ++i) {
        w.TimeMark(i * 10);
        const ParamValue values[] = {Value(1, 800), Value(3, 12.5f), Value(104, 5000),
                                     Value(999, 7)};
        w.Values(values);
    }
    // Eight slots in order, with kNone marking an empty one. Slot 5 repeats code 1, and only the
    // first occurrence may get a tile.
    auto v = Loaded(Config({1, 3, kNone, 104, 999, 1, kNone, kNone}), w.Take());

    struct Expected {
        const char* title; // nullptr: no tile in that slot
        bool faixa;
        double min, max;
    };
    const Expected slots[] = {
        {"Rotação do motor (rpm)", true, 0, 8000},
        {"Tensão da bateria (V)", true, 0, 16},
        {nullptr, false, 0, 0},
        {"Quilometragem (km)", false, 0, 0},
        {"", false, 0, 0},
        {nullptr, false, 0, 0},
        {nullptr, false, 0, 0},
        {nullptr, false, 0, 0},
    };
    // Starts at -1 so the first tile's y passes the ordering check.
    int lastTop = -1;
    v->show();
    QApplication::processEvents();
    for (std::size_t slot = 0; slot < 8; ++slot) {
        SCOPED_TRACE(slot);
        TgraficoFrame* tile = v->Graficos[slot];
        if (slots[slot].title == nullptr) {
            EXPECT_EQ(tile, nullptr);
            continue;
        }
        ASSERT_NE(tile, nullptr);
        // Tiles are named 'grafico' plus the parameter code, for example 'grafico104' for mileage.
        EXPECT_EQ(tile->objectName(), QStringLiteral("grafico%1").arg(tile->Codigo()));
        EXPECT_EQ(tile->graf01->TitleText(), QString::fromUtf8(slots[slot].title));
        EXPECT_EQ(tile->Faixa(), slots[slot].faixa);
        if (slots[slot].faixa) {
            EXPECT_EQ(tile->Min(), slots[slot].min);
            EXPECT_EQ(tile->Max(), slots[slot].max);
        }
        // One point per time mark: 3. Codes the catalogue lacks get points too.
        EXPECT_EQ(tile->graf01->PointCount(), 3);
        EXPECT_EQ(tile->graf01->ToolBarMode(), StripChart::Mode::Cursor);
        // Stacked in slot order under the fault list.
        EXPECT_GT(tile->y(), lastTop);
        EXPECT_GT(tile->y(), v->LVFalhas->y());
        lastTop = tile->y();
    }
    EXPECT_EQ(v->lblSistema->text(),
              QString::fromUtf8(" / Chevrolet / Onix / Onix 1.0 Flex / Injeção Magneti Marelli "
                                "IAW 4AF"));
    EXPECT_EQ(v->codigo_grupo_falhas, 10);
    EXPECT_EQ(v->codigo_falhas_genericas, 900);
    // The loading window appeared exactly once, and no dialog was raised.
    ASSERT_EQ(presenter.windows.size(), 1u);
    EXPECT_EQ(presenter.windows[0].msg, QStringLiteral("Carregando arquivo VLM !"));
    EXPECT_TRUE(presenter.messages.empty());
}

TEST_F(ViewerTest, CaptionsFollowTheSettingsLanguageAndCatalogueTextsStayPortuguese) {
    // A settings file in the temporary directory with language 3. It is installed through the
    // global DiagFLX only for the load, then reset to nullptr so later tests do not see it.
    TDiagFLX settings(dir.filePath(QStringLiteral("Motrix3.dat")), QByteArray("viewer-test-key"));
    settings.setIdioma(3);
    DiagFLX = &settings;
    auto v = Loaded(Config({1, kNone, kNone, kNone, kNone, kNone, kNone, kNone}), StaggeredData());
    DiagFLX = nullptr;

    // Interface captions follow language 3, while the tile title and the fault row keep the
    // catalogue's texts.
    EXPECT_EQ(v->Label5->text(), QStringLiteral("Back to menu"));
    EXPECT_EQ(v->LVFalhas->headerItem()->text(0), QStringLiteral("Stopwatch"));
    EXPECT_EQ(v->Graficos[0]->graf01->TitleText(), QString::fromUtf8("Rotação do motor (rpm)"));
    ASSERT_GE(v->LVFalhas->topLevelItemCount(), 1);
    EXPECT_EQ(Row(v->LVFalhas->topLevelItem(0)),
              (QStringList{QStringLiteral("250"), QStringLiteral("P0110"),
                           QString::fromUtf8("Sensor de pressão do coletor - circuito aberto")}));
}

TEST_F(ViewerTest, FaultRowsOfAGeneratedRecording) {
    recgen::RecordingSpec spec;
    spec.system = kSystem;
    spec.model = kModel;
    spec.params = {1, 2};
    spec.seconds = 3;
    spec.samplesPerSecond = 10;
    spec.faultEverySeconds = 1;
    // 3 seconds at 10 samples a second, with a fault batch each second: 3 batches of 5 rows, 15 in
    // all.
    const recgen::Recording rec = recgen::GenerateRecording(spec);
    auto v = Loaded(rec.cfg, rec.vlm);

    // Every batch: a kind 0 code the catalogue lacks, a kind 1 code of group 10 (the generic
    // group has it too), a reserved kind 1 code, an unknown kind 2 code and an unknown text code.
    ASSERT_EQ(v->LVFalhas->topLevelItemCount(), 15);
    const QString reservado = QStringLiteral("Codigo reservado");
    for (int batch = 0; batch < 3; ++batch) {
        SCOPED_TRACE(batch);
        // Batch k is stamped 900 + 1000·k: 900, 1900 and 2900.
        const QString time = QString::number(900 + 1000 * batch);
        // Rows keep their batch order, five per batch, so row k of batch b is item 5b + k.
        auto row = [&](int k) { return Row(v->LVFalhas->topLevelItem(batch * 5 + k)); };
        EXPECT_EQ(row(0), (QStringList{time, QStringLiteral("XX"), QString()}));
        EXPECT_EQ(row(1), (QStringList{time, QStringLiteral("P0123"),
                                       QString::fromUtf8("Sonda lambda 1 - sinal implausível")}));
        EXPECT_EQ(row(2)[2], reservado);
        // A reserved code shows its own code, whatever it is, never 'XX'.
        EXPECT_NE(row(2)[1], QStringLiteral("XX"));
        EXPECT_EQ(row(3), (QStringList{time, QStringLiteral("XX"), reservado}));
        EXPECT_EQ(row(4), (QStringList{time, QStringLiteral("XX"), reservado}));
    }
    // The time column is exactly 120 wide; the code column lies between 100 and 150.
    EXPECT_EQ(v->LVFalhas->columnWidth(0), 120);
    EXPECT_GE(v->LVFalhas->columnWidth(1), 100);
    EXPECT_LE(v->LVFalhas->columnWidth(1), 150);
}

TEST_F(ViewerTest, ZoomAndScrollOfOneTileShowTheSameSpanOnAll) {
    auto v = Loaded(Config({1, 3, 2, kNone, kNone, kNone, kNone, kNone}), StaggeredData());
    const std::vector<TgraficoFrame*> tiles = v->Tiles();
    ASSERT_EQ(tiles.size(), 3u);
    // The tiles hold different numbers of points and start on the whole recording.
    EXPECT_EQ(tiles[0]->graf01->PointCount(), 20);
    EXPECT_EQ(tiles[1]->graf01->PointCount(), 10);
    for (TgraficoFrame* t : tiles) {
        EXPECT_DOUBLE_EQ(t->graf01->XAxisMin(), 0);
        EXPECT_DOUBLE_EQ(t->graf01->XAxisMax(), 1900);
    }

    struct Case {
        const char* button;
        double spanFactor;
        double shiftInSpans; // of the span before
    };
    // SpeedButton9 narrows the span to 80%, SpeedButton13 widens it by 1.3333, and the arrows
    // shift it by a tenth of the span without resizing it.
    const Case cases[] = {
        {"SpeedButton9", 0.8, 0},     {"SpeedButton9", 0.8, 0},      {"updHorGraf01Right", 1, 0.1},
        {"SpeedButton13", 1.3333, 0}, {"updHorGraf01Left", 1, -0.1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        // Clicks go to tile 1, the sparse one; the others must follow through the link.
        TgraficoFrame* sender = tiles[1];
        const double lower = sender->graf01->XAxisMin();
        const double span = sender->graf01->XAxisMax() - lower;
        const double centre = lower + span / 2;
        sender->findChild<QToolButton*>(QString::fromLatin1(c.button))->click();

        const double newSpan = span * c.spanFactor;
        // Zooms keep the centre, and scrolls add shiftInSpans of the old span. From 0..1900, the
        // first SpeedButton9 gives span 1520 and lower 950 − 760 = 190, so 190..1710.
        const double newLower = centre - newSpan / 2 + span * c.shiftInSpans;
        // The sender acted once, not a second time through the link.
        EXPECT_NEAR(sender->graf01->XAxisMin(), newLower, 1e-6);
        EXPECT_NEAR(sender->graf01->XAxisMax() - sender->graf01->XAxisMin(), newSpan, 1e-6);
        for (TgraficoFrame* t : tiles) {
            // Linked tiles must get exactly the sender's bounds, not a rounded copy.
            EXPECT_DOUBLE_EQ(t->graf01->XAxisMin(), sender->graf01->XAxisMin());
            EXPECT_DOUBLE_EQ(t->graf01->XAxisMax(), sender->graf01->XAxisMax());
        }
    }
}

TEST_F(ViewerTest, CursorsFollowTheTimeNotThePointIndex) {
    auto v = Loaded(Config({1, 3, 2, kNone, kNone, kNone, kNone, kNone}), StaggeredData());
    const std::vector<TgraficoFrame*> tiles = v->Tiles();
    ASSERT_EQ(tiles.size(), 3u);

    struct Case {
        const char* name;
        int sender;     // tile whose cursor the user moves
        int index;      // to this point
        double time[3]; // X under each tile's cursor afterwards
    };
    // Example: index 3 on tile 0 is time 300. Tile 1 has no point there and takes its next one,
    // 400; tile 2 takes 1000.
    const Case cases[] = {
        {"every tile has a point at the time", 0, 12, {1200, 1200, 1200}},
        {"the next point where a tile has none at the time", 0, 3, {300, 400, 1000}},
        {"time beyond a tile's last point: its last point", 0, 19, {1900, 1800, 1900}},
        {"from the sparse tile", 1, 7, {1400, 1400, 1400}},
        {"before a tile's first point: its first point", 1, 0, {0, 0, 1000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tiles[c.sender]->graf01->SetCursorIndex(c.index);
        for (std::size_t k = 0; k < 3; ++k) {
            StripChart* chart = tiles[k]->graf01;
            // XAt(CursorIndex()) turns each cursor index back into a time, so tiles with different
            // point counts are compared by time.
            EXPECT_EQ(chart->XAt(chart->CursorIndex()), c.time[k]) << "tile " << k;
        }
        // The sender's cursor stays where the user put it.
        EXPECT_EQ(tiles[c.sender]->graf01->CursorIndex(), c.index);
        // The current figure shows the tile's own value at its cursor.
        EXPECT_EQ(tiles[0]->andAtualGraf01->Number(),
                  tiles[0]->graf01->ValueAt(tiles[0]->graf01->CursorIndex()));
    }
}

TEST_F(ViewerTest, AFaultClickPutsEveryCursorAtTheFaultsTime) {
    auto v = Loaded(Config({1, 3, 2, kNone, kNone, kNone, kNone, kNone}), StaggeredData());
    const std::vector<TgraficoFrame*> tiles = v->Tiles();
    ASSERT_EQ(v->LVFalhas->topLevelItemCount(), 2);

    // Zoomed in on the start, far from the second fault.
    for (int i = 0; i < 6; ++i)
        tiles[0]->findChild<QToolButton*>(QStringLiteral("SpeedButton9"))->click();
    for (int i = 0; i < 8; ++i)
        tiles[0]->findChild<QToolButton*>(QStringLiteral("updHorGraf01Left"))->click();
    // Six zoom-ins and eight left scrolls leave a narrow span near the start, with the second
    // fault out of view.
    ASSERT_LT(tiles[0]->graf01->XAxisMax(), 1850);

    struct Case {
        int row;
        double time[3];
    };
    // The cursors follow the same rule as a cursor move: the fault at 250 puts them at 300, 400
    // and 1000.
    const Case cases[] = {{0, {300, 400, 1000}}, {1, {1900, 1800, 1900}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        QTreeWidgetItem* item = v->LVFalhas->topLevelItem(c.row);
        v->LVFalhas->setCurrentItem(item);
        v->LVFalhasClick();
        // The fault's time is read back from column 0 of its row.
        const double fault = item->text(0).toDouble();
        for (std::size_t k = 0; k < 3; ++k) {
            StripChart* chart = tiles[k]->graf01;
            EXPECT_EQ(chart->XAt(chart->CursorIndex()), c.time[k]) << "tile " << k;
            // Every tile's span must now contain the fault, and all tiles share the same span.
            EXPECT_LE(chart->XAxisMin(), fault);
            EXPECT_GE(chart->XAxisMax(), fault);
            EXPECT_DOUBLE_EQ(chart->XAxisMin(), tiles[0]->graf01->XAxisMin());
        }
    }

    // A fault near the start, out of view: the span shown moves to it but not before the
    // recording's first time.
    tiles[0]->findChild<QToolButton*>(QStringLiteral("SpeedButton13"))->click();
    for (int i = 0; i < 3; ++i)
        tiles[0]->findChild<QToolButton*>(QStringLiteral("updHorGraf01Right"))->click();
    const double span = tiles[0]->graf01->XAxisMax() - tiles[0]->graf01->XAxisMin();
    ASSERT_GT(tiles[0]->graf01->XAxisMin(), 250);
    // The span is now wider than twice 250 and starts past 250. Showing the fault would need a
    // start below 0, so the span must start at 0 and keep its width.
    ASSERT_GT(span, 2 * 250);
    v->LVFalhas->setCurrentItem(v->LVFalhas->topLevelItem(0));
    v->LVFalhasClick();
    for (TgraficoFrame* t : tiles) {
        EXPECT_DOUBLE_EQ(t->graf01->XAxisMin(), 0);
        EXPECT_NEAR(t->graf01->XAxisMax(), span, 1e-6);
    }

    // Without a selected row a click changes nothing.
    v->LVFalhas->clearSelection();
    // The cursor is placed at index 5 first, so any move caused by the click would show.
    tiles[0]->graf01->SetCursorIndex(5);
    v->LVFalhasClick();
    EXPECT_EQ(tiles[0]->graf01->CursorIndex(), 5);
}

TEST_F(ViewerTest, EachLinkedActionReplotsATileOnceAndACursorMoveNone) {
    auto v = Loaded(Config({1, 3, 2, kNone, kNone, kNone, kNone, kNone}), StaggeredData());
    v->show();
    QCoreApplication::processEvents();
    const std::vector<TgraficoFrame*> tiles = v->Tiles();
    ASSERT_EQ(tiles.size(), 3u);
    QTreeWidgetItem* fault = v->LVFalhas->topLevelItem(0);

    struct Case {
        const char* name;
        std::function<void()> act;
        // A zoom or scroll on one tile replots each tile once, not a second time through the link.
        // A cursor move, or a click on a fault already in view, replots none.
        int replots; // of each tile
    };
    const Case cases[] = {
        {"zoom",
         [&] { tiles[1]->findChild<QToolButton*>(QStringLiteral("SpeedButton9"))->click(); }, 1},
        {"scroll",
         [&] { tiles[2]->findChild<QToolButton*>(QStringLiteral("updHorGraf01Left"))->click(); },
         1},
        {"cursor", [&] { tiles[0]->graf01->SetCursorIndex(12); }, 0},
        {"fault in view",
         [&] {
             v->LVFalhas->setCurrentItem(fault);
             v->LVFalhasClick();
         },
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // New spies for each case, one per tile, so counts never carry over from the previous
        // action.
        std::vector<std::unique_ptr<QSignalSpy>> replots;
        for (TgraficoFrame* t : tiles)
            replots.push_back(std::make_unique<QSignalSpy>(t->graf01, &QCustomPlot::afterReplot));
        c.act();
        QCoreApplication::processEvents();
        // A second round runs any replot queued while the first round was handled, so it is
        // counted too.
        QCoreApplication::processEvents();
        for (std::size_t k = 0; k < tiles.size(); ++k)
            EXPECT_EQ(replots[k]->count(), c.replots) << "tile " << k;
    }
}

TEST_F(ViewerTest, DamageACutEndAndBackwardTimeAreReportedOnce) {
    struct Case {
        const char* name;
        bool damage;
        bool backwards;
        bool cut;
        std::vector<const char*> expected; // parts of the warning; none: no warning
        int points;
    };
    const Case cases[] = {
        {"clean", false, false, false, {}, 6},
        {"two damaged records",
         true,
         false,
         false,
         // Each mark and value record: 12 and 13 bytes.
         {"13 bytes danificados ignorados a partir do byte 37 (após o tempo 100)",
          "13 bytes danificados ignorados a partir do byte 112 (após o tempo 400)",
          "Total: 26 bytes ignorados em 2 trecho(s)"},
         4},
        {"time going back twice", false, true, false, {"marca de tempo menor"}, 6},
        {"a cut last record", false, false, true, {"termina num registro cortado"}, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingWriter w;
        // With backwards set, the times go 100, 200, 150, 300, 120, 400: two steps back, but only
        // one warning.
        const std::uint64_t marks[] = {100, 200, 150, 300, 120, 400};
        for (std::size_t i = 0; i < std::size(marks); ++i) {
            // Otherwise the times are 0, 100, …, 500.
            w.TimeMark(c.backwards ? marks[i] : i * 100);
            // The offset of the value record, so the damage hits the values of records 1 and 4 and
            // not their time marks.
            const std::size_t at = w.Size();
            const ParamValue values[] = {Value(1, static_cast<float>(i))};
            w.Values(values);
            if (c.damage && (i == 1 || i == 4))
                w.CorruptChecksumAt(at);
        }
        if (c.cut) {
            const std::uint8_t half[] = {0x0A, 0x35, 0x00};
            // Bytes appended after the last whole record, so the file ends inside a record.
            w.Raw(half);
        }
        // Cleared so each case sees only the messages of its own load.
        presenter.messages.clear();
        auto v = Loaded(Config({1, kNone, kNone, kNone, kNone, kNone, kNone, kNone}), w.Take());
        // The points still reach the tile, none refused.
        EXPECT_EQ(v->Graficos[0]->graf01->PointCount(), c.points);
        if (c.expected.empty()) {
            EXPECT_TRUE(presenter.messages.empty());
            continue;
        }
        // All findings of one load arrive in a single warning.
        ASSERT_EQ(presenter.messages.size(), 1u);
        EXPECT_EQ(presenter.messages[0].DlgType, mtWarning);
        for (const char* part : c.expected)
            EXPECT_TRUE(presenter.messages[0].Msg.contains(QString::fromUtf8(part)))
                << presenter.messages[0].Msg.toStdString();
    }
}

// A recording is shown whatever is missing around it: tiles, points and fault rows as far as
// they go, and one notice line for each thing missing.
TEST_F(ViewerTest, ARecordingIsShownWhateverIsMissingAroundIt) {
    struct Case {
        const char* name;
        std::function<void(const QString& vlm)> spoil;
        std::vector<const char*> titles; // of the tiles, in order
        bool limits;                     // from the catalogue
        const char* faultCode;           // of the first fault row; nullptr: no data at all
        std::vector<const char*> notices;
    };
    // With a configuration the tiles follow its slots, codes 1, 2, 3. Without one, they come as 1,
    // 3, 2 with 'Parâmetro' titles, and the fault code shows as the bare number 272.
    const std::vector<Case> cases = {
        {"all there",
         [](const QString&) {},
         {"Rotação do motor (rpm)", "Temperatura do motor (°C)", "Tensão da bateria (V)"},
         true,
         "P0110",
         {}},
        {"configuration removed",
         [](const QString& vlm) { QFile::remove(QString(vlm).replace(".VLM", ".CFG")); },
         {"Parâmetro 1", "Parâmetro 3", "Parâmetro 2"},
         false,
         "272",
         {"Gravação sem configuração: REC.CFG não encontrado"}},
        {"configuration cut short",
         [](const QString& vlm) { QFile::resize(QString(vlm).replace(".VLM", ".CFG"), 20); },
         {"Parâmetro 1", "Parâmetro 3", "Parâmetro 2"},
         false,
         "272",
         {"ilegível ou incompleta: REC.CFG"}},
        {"catalogue closed",
         [this](const QString&) { catalogue->Close(); },
         {"Parâmetro 1", "Parâmetro 2", "Parâmetro 3"},
         false,
         "272",
         {"Catálogo indisponível"}},
        {"no data",
         [](const QString& vlm) { QFile::resize(vlm, 0); },
         {"Rotação do motor (rpm)", "Temperatura do motor (°C)", "Tensão da bateria (V)"},
         true,
         nullptr,
         {"A gravação não contém dados."}},
        {"no data and no configuration",
         [](const QString& vlm) {
             QFile::resize(vlm, 0);
             QFile::remove(QString(vlm).replace(".VLM", ".CFG"));
         },
         {},
         false,
         nullptr,
         {"REC.CFG não encontrado", "A gravação não contém dados."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Reopens the shared catalogue, which the 'catalogue closed' case leaves closed.
        ASSERT_TRUE(catalogue->IsOpen() || catalogue->Open());
        // New files for each case, since the spoilers delete or truncate them.
        const QString vlm =
            Write(QStringLiteral("REC"), Config({1, 2, 3, kNone, kNone, kNone, kNone, kNone}),
                  StaggeredData());
        c.spoil(vlm);
        presenter.messages.clear();
        auto v = Viewer(vlm);
        // FormShow succeeds in every case and raises no dialog; the findings go to the notice
        // label instead.
        ASSERT_TRUE(v->FormShow());
        EXPECT_TRUE(presenter.messages.empty());

        const std::vector<TgraficoFrame*> tiles = v->Tiles();
        ASSERT_EQ(tiles.size(), c.titles.size());
        for (std::size_t k = 0; k < tiles.size(); ++k) {
            EXPECT_EQ(tiles[k]->graf01->TitleText(), QString::fromUtf8(c.titles[k]));
            EXPECT_EQ(tiles[k]->graf01->PointCount() > 0, c.faultCode != nullptr);
            EXPECT_EQ(tiles[k]->Faixa(), c.limits);
        }
        if (c.faultCode != nullptr) {
            ASSERT_EQ(v->LVFalhas->topLevelItemCount(), 2);
            EXPECT_EQ(v->LVFalhas->topLevelItem(0)->text(1), QString::fromLatin1(c.faultCode));
        } else {
            EXPECT_EQ(v->LVFalhas->topLevelItemCount(), 0);
        }

        // The notice label is hidden exactly when there is nothing to report.
        EXPECT_EQ(v->lblAviso->isHidden(), c.notices.empty());
        // SkipEmptyParts keeps a trailing newline from adding a line.
        const QStringList lines = v->lblAviso->text().split(u'\n', Qt::SkipEmptyParts);
        ASSERT_EQ(lines.size(), static_cast<qsizetype>(c.notices.size()));
        for (std::size_t k = 0; k < c.notices.size(); ++k)
            EXPECT_TRUE(lines[static_cast<qsizetype>(k)].contains(QString::fromUtf8(c.notices[k])))
                << lines[static_cast<qsizetype>(k)].toStdString();
    }
}

TEST_F(ViewerTest, ALoadingErrorIsReportedAndClosesTheLoadingMessage) {
    const QString vlm =
        Write(QStringLiteral("ERR"), Config({1, kNone, kNone, kNone, kNone, kNone, kNone, kNone}),
              StaggeredData());
    // The recording is deleted after writing, so the load fails.
    QFile::remove(vlm);
    presenter.messages.clear();
    presenter.windows.clear();
    auto v = Viewer(vlm);
    // Counted before FormShow: the loading window must be gone afterwards.
    const auto before = QApplication::topLevelWidgets().size();

    EXPECT_FALSE(v->FormShow());
    EXPECT_EQ(presenter.windows.size(), 1u);
    EXPECT_EQ(QApplication::topLevelWidgets().size(), before);
    ASSERT_EQ(presenter.messages.size(), 1u);
    EXPECT_EQ(presenter.messages[0].DlgType, mtError);
    // Loaded once: a second show does not read again.
    EXPECT_FALSE(v->FormShow());
    EXPECT_EQ(presenter.windows.size(), 1u);
}

// The brightest pixel of a widget as shown: the colour of a figure on black.
QColor Brightest(QWidget* w) {
    const QImage image = w->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QColor best(Qt::black);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // Compares pixels by the sum of R, G and B and keeps the first on ties. On a black
            // background this picks the figure's colour.
            if (c.red() + c.green() + c.blue() > best.red() + best.green() + best.blue())
                best = c;
        }
    return best;
}

// The figures keep the colours their tile gives them under every visual style: red beyond the
// limits, lime within them, and lime and yellow on a tile without limits.
TEST_F(ViewerTest, FiguresShowTheTilesColoursUnderEveryStyle) {
    RecordingWriter w;
    for (std::uint64_t i = 0; i < 3; ++i) {
        w.TimeMark(i * 10);
        // Code 1 reaches 9000 at its last sample, above its 0..8000 limits. Its current and
        // maximum figures must be red, while the minimum of 800 stays lime.
        const ParamValue values[] = {Value(1, i == 2 ? 9000 : 800), Value(104, 5000)};
        w.Values(values);
    }
    const Bytes data = w.Take();
    const QColor red(0xFF, 0, 0), lime(0, 0xFF, 0), yellow(0xFF, 0xFF, 0);
    // The style in force is restored after the loop and the stylesheet cleared, so later tests
    // start unstyled.
    const QString styleBefore = ActiveStyleName();
    for (const QString& style : StyleNames()) {
        SCOPED_TRACE(style.toStdString());
        ASSERT_TRUE(SetActiveStyle(style));
        auto v = Loaded(Config({1, 104, kNone, kNone, kNone, kNone, kNone, kNone}), data);
        v->show();
        QApplication::processEvents();
        const TgraficoFrame* limited = v->Graficos[0];
        const TgraficoFrame* free = v->Graficos[1];
        EXPECT_EQ(Brightest(limited->andAtualGraf01), red);
        EXPECT_EQ(Brightest(limited->andMaxGraf01), red);
        EXPECT_EQ(Brightest(limited->andMinGraf01), lime);
        EXPECT_EQ(Brightest(free->andAtualGraf01), lime);
        EXPECT_EQ(Brightest(free->andMaxGraf01), yellow);
        EXPECT_EQ(Brightest(free->andMinGraf01), yellow);
    }
    SetActiveStyle(styleBefore);
    qApp->setStyleSheet(QString());
}

// A viewer opened after a change of style draws its charts in that style: dark under "Glossy",
// light under the others.
TEST_F(ViewerTest, ChartsFollowTheStyleInForceWhenTheViewerOpens) {
    RecordingWriter w;
    for (std::uint64_t i = 0; i < 3; ++i) {
        w.TimeMark(i * 10);
        const ParamValue values[] = {Value(1, 800)};
        w.Values(values);
    }
    const Bytes data = w.Take();
    const QString styleBefore = ActiveStyleName();
    for (const QString& style : StyleNames()) {
        SCOPED_TRACE(style.toStdString());
        ASSERT_TRUE(SetActiveStyle(style));
        auto v = Loaded(Config({1, kNone, kNone, kNone, kNone, kNone, kNone, kNone}), data);
        v->show();
        QApplication::processEvents();
        const QImage chart = v->Graficos[0]->graf01->grab().toImage();
        // Pixel (2, 2) samples the chart's background; a lightness below 128 counts as dark.
        const QColor corner = chart.pixelColor(2, 2);
        EXPECT_EQ(corner.lightness() < 128, style == QStringLiteral("Glossy"))
            << corner.name().toStdString();
    }
    SetActiveStyle(styleBefore);
    qApp->setStyleSheet(QString());
}

// One time lies at one x on every tile: the plots share the left margin the widest Y labels
// need, also once a Y zoom on one tile has widened its labels.
TEST_F(ViewerTest, AllPlotsStartAtOneX) {
    RecordingWriter w;
    for (std::uint64_t i = 0; i < 20; ++i) {
        w.TimeMark(i * 100);
        const ParamValue values[] = {Value(1, 800), Value(3, 12.5f), Value(104, 123456)};
        w.Values(values);
    }
    auto v = Loaded(Config({1, 3, 104, kNone, kNone, kNone, kNone, kNone}), w.Take());
    v->show();
    // Maps each axis rect's top-left into viewer coordinates after three event rounds, so the
    // relayout triggered by the last change is finished.
    auto plotLefts = [&] {
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
        std::vector<int> lefts;
        for (TgraficoFrame* tile : v->Tiles())
            lefts.push_back(
                tile->graf01->mapTo(v.get(), tile->graf01->axisRect()->rect().topLeft()).x());
        return lefts;
    };
    const std::vector<int> before = plotLefts();
    ASSERT_EQ(before.size(), 3u);
    EXPECT_EQ(before, std::vector<int>(3, before[0]));

    // The battery's labels grow from "16.000" past the others' widths.
    TgraficoFrame* battery = v->Graficos[1];
    // Forty clicks widen the battery tile's Y labels; every tile must then move its plot right by
    // the same amount.
    for (int i = 0; i < 40; ++i)
        battery->findChild<QToolButton*>(QStringLiteral("SpeedButton1"))->click();
    const std::vector<int> after = plotLefts();
    EXPECT_GT(after[0], before[0]);
    EXPECT_EQ(after, std::vector<int>(3, after[0]));
}

TEST_F(ViewerTest, TheWheelScrollsTheTilesByOneIncrement) {
    // All eight slots are filled, so the tiles overflow the scroll area and the bar's range
    // exceeds 300.
    auto v = Loaded(Config({1, 3, 2, 4, 5, 6, 7, 8}), StaggeredData());
    v->show();
    QApplication::processEvents();
    QScrollBar* bar = v->ScrollBox->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 300);

    // Sends a vertical wheel event of delta units at (10, 10) of target, with no modifiers.
    auto wheel = [&](QWidget* target, int delta) {
        QWheelEvent e(QPointF(10, 10), target->mapToGlobal(QPointF(10, 10)), QPoint(),
                      QPoint(0, delta), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(target, &e);
    };
    struct Step {
        int delta;
        int expected;
    };
    // Over a chart as over the free area; never above the top.
    QWidget* chart = v->Graficos[0]->graf01;
    // Each 120-unit notch moves the bar by 100: 100, 200, back to 100, then 0, where it stays at
    // the top.
    const Step steps[] = {{-120, 100}, {-120, 200}, {120, 100}, {120, 0}, {120, 0}};
    for (const Step& s : steps) {
        wheel(chart, s.delta);
        EXPECT_EQ(bar->value(), s.expected);
    }
    // A hundred notches would pass any content height; the bar must stop at its maximum.
    for (int i = 0; i < 100; ++i)
        wheel(v->ScrollBox->viewport(), -120);
    EXPECT_EQ(bar->value(), bar->maximum());
}

// The name label gives the recording's file name and vehicle whole when there is room; in a
// narrow window it stays inside the bar, with the whole name as its tooltip.
TEST_F(ViewerTest, TheRecordingsNameStaysReadableInANarrowWindow) {
    const struct {
        int width;
        bool elided;
    } cases[] = {{800, true}, {2400, false}};
    for (const auto& c : cases) {
        auto v = Viewer(Write(QStringLiteral("GRAVACAO_ONIX_MOTOR_FALHANDO_EM_MARCHA_LENTA"),
                              Config({1, kNone, kNone, kNone, kNone, kNone, kNone, kNone}),
                              StaggeredData()));
        // Set to the file name and two spaces before FormShow; the checks below expect the vehicle
        // caption to follow it.
        v->lblSistema->setText(QFileInfo(v->VLMFile).fileName() + QStringLiteral("  "));
        ASSERT_TRUE(v->FormShow());
        // Leaves any maximized state, so resize gives exactly the requested width.
        v->setWindowState(Qt::WindowNoState);
        v->show();
        v->resize(c.width, 700);
        QApplication::processEvents();
        ASSERT_EQ(v->width(), c.width);
        QLabel* name = v->lblSistema;
        const QString whole = name->text();
        EXPECT_TRUE(whole.startsWith(QStringLiteral("GRAVACAO_ONIX_"))) << c.width;
        EXPECT_TRUE(whole.endsWith(QStringLiteral("IAW 4AF"))) << c.width;
        const QRect inWindow(name->mapTo(v.get(), QPoint(0, 0)), name->size());
        EXPECT_TRUE(v->rect().contains(inWindow)) << c.width;
        EXPECT_GT(name->width(), c.width / 3) << c.width;
        // Grabbing paints the label, which settles its shown text and tooltip before they are
        // checked.
        name->grab();
        EXPECT_EQ(name->toolTip(), c.elided ? PlainToolTip(whole) : QString()) << c.width;
        // Elided in the middle: the file name's beginning and the system's end stay.
        const auto* elided = dynamic_cast<const MiddleElidedLabel*>(name);
        ASSERT_NE(elided, nullptr);
        const QString shown = elided->ShownText();
        // The shown text fits the label's content width in both cases.
        EXPECT_LE(name->fontMetrics().horizontalAdvance(shown), name->contentsRect().width());
        if (c.elided) {
            EXPECT_TRUE(shown.startsWith(QStringLiteral("GRAVACAO"))) << shown.toStdString();
            EXPECT_TRUE(shown.endsWith(QStringLiteral("4AF"))) << shown.toStdString();
            // U+2026, the ellipsis, marks where the middle was cut.
            EXPECT_TRUE(shown.contains(QChar(0x2026))) << shown.toStdString();
        } else {
            EXPECT_EQ(shown, whole);
        }
    }
}

// A recording with a long file name, of a system whose names and titles in the catalogue are
// long, stays inside the smallest screen: the tiles keep their controls in view and elide their
// titles, the notice wraps the file name inside the window.
TEST_F(ViewerTest, LongNamesStayInsideTheSmallestScreen) {
    using testsupport::ExpectFitsItsRoom;
    using testsupport::ExpectInsideSmallestScreen;
    const std::unique_ptr<TDM> longNames =
        testsupport::OpenLongNameCatalogue(dir.filePath(QStringLiteral("long.db")));
    ASSERT_NE(longNames, nullptr);
    // The 45-character stem repeated four times is exactly 180 characters, so left(180) keeps all
    // of it.
    const QString name =
        QStringLiteral("GRAVACAO_ONIX_MOTOR_FALHANDO_EM_MARCHA_LENTA_").repeated(4).left(180);
    const struct {
        const char* name;
        bool withConfiguration;
    } cases[] = {{"catalogue names", true}, {"no configuration", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString vlm =
            Write(name, Config({1, 3, 2, kNone, kNone, kNone, kNone, kNone}), StaggeredData());
        if (!c.withConfiguration) {
            ASSERT_TRUE(QFile::remove(QString(vlm).replace(QStringLiteral(".VLM"), ".CFG")));
        }
        auto v = Viewer(vlm);
        // Switches to the long-name catalogue before FormShow, so titles and the caption come from
        // it.
        v->SetCatalogue(longNames->Database());
        v->lblSistema->setText(QFileInfo(vlm).fileName() + QStringLiteral("  "));
        ASSERT_TRUE(v->FormShow());
        v->setWindowState(Qt::WindowNoState);
        v->show();
        v->resize(testsupport::kSmallestScreen);
        QApplication::processEvents();
        ASSERT_EQ(v->size(), testsupport::kSmallestScreen);
        // The notice appears only when the configuration file is missing.
        ASSERT_EQ(v->lblAviso->isVisible(), !c.withConfiguration);
        if (v->lblAviso->isVisible()) {
            ExpectFitsItsRoom({v->lblAviso}, c.name);
            // The whole file name with .CFG stays in the notice, wrapped rather than cut.
            EXPECT_TRUE(v->lblAviso->text().contains(name + QStringLiteral(".CFG")));
        }
        TgraficoFrame* first = v->Tiles().at(0);
        // Scrolls the first tile into view, so its buttons can be checked against the screen.
        v->ScrollBox->ensureWidgetVisible(first, 0, 0);
        QApplication::processEvents();
        ExpectInsideSmallestScreen(
            v.get(),
            {v->lblSistema, v->LVFalhas,
             first->findChild<QToolButton*>(QStringLiteral("UpDown1Up")),
             first->findChild<QToolButton*>(QStringLiteral("updHorGraf01Right"))},
            c.name);
        for (const TgraficoFrame* tile : v->Tiles())
            ExpectFitsItsRoom({tile->graf01}, c.name);
        // The title keeps the whole name and its unit.
        if (c.withConfiguration) {
            EXPECT_EQ(first->graf01->TitleText(),
                      testsupport::LongName(QStringLiteral("Rotação do motor")).trimmed() +
                          QStringLiteral(" (rpm)"));
        }
    }
}

} // namespace
