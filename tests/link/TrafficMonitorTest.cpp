// The traffic monitor window: numbering, filters, Clear, the line cap, lines from threads.
#include "link/monitor/TfrmDebug.h"
#include "link/monitor/TrafficLineModel.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <chrono>
#include <thread>

namespace {

// Reads column 0 of each row of Memo1's model as text, in row order.
QStringList Shown(const TfrmDebug& form) {
    QStringList lines;
    const QAbstractItemModel* m = form.Memo1->model();
    for (int r = 0; r < m->rowCount(); ++r)
        lines.append(m->index(r, 0).data().toString());
    return lines;
}

// Picks which form method gets the text: AddLine, AddInLine or AddOutLine.
enum class Dir { Event, In, Out };

struct Call {
    Dir dir;
    const char* text;
};

// The two filters go into Edit1 and Edit2; expected lists every row the view should show, in
// order.
struct FilterCase {
    const char* name;
    const char* inFilter;
    const char* outFilter;
    std::vector<Call> calls;
    QStringList expected;
};

class MonitorFilters : public ::testing::TestWithParam<FilterCase> {};

// A hidden line takes no number. In in_filter_hides_stream the 35 frame is dropped, and the next
// line shown is numbered 2, not 3.
TEST_P(MonitorFilters, HideListedCommandsWithoutUsingANumber) {
    const FilterCase& c = GetParam();
    TfrmDebug form;
    form.Edit1->setText(QString::fromLatin1(c.inFilter));
    form.Edit2->setText(QString::fromLatin1(c.outFilter));
    for (const Call& call : c.calls) {
        const QString s = QString::fromLatin1(call.text);
        switch (call.dir) {
        case Dir::Event:
            form.AddLine(s);
            break;
        case Dir::In:
            form.AddInLine(s);
            break;
        case Dir::Out:
            form.AddOutLine(s);
            break;
        }
    }
    EXPECT_EQ(Shown(form), c.expected);
}

// The cases show that a filter matches the line's second hex field, case-insensitively ("da" hides
// DA), and that several codes may be given separated by a comma. Event lines and lines with no
// second field are always shown. Each row is the number right-aligned in 10 columns, then a space
// and the mark: a space for events, "< " for In and "> " for Out.
INSTANTIATE_TEST_SUITE_P(
    Cases, MonitorFilters,
    ::testing::Values(FilterCase{"no_filter",
                                 "",
                                 "",
                                 {{Dir::Event, "/dev/ttyACM0 OPEN"},
                                  {Dir::Out, "01 DA FF 25 "},
                                  {Dir::In, "02 55 11 FF 98 "}},
                                 {"         1  /dev/ttyACM0 OPEN", "         2 > 01 DA FF 25 ",
                                  "         3 < 02 55 11 FF 98 "}},
                      FilterCase{"in_filter_hides_stream",
                                 "35",
                                 "",
                                 {{Dir::In, "02 72 01 FF 8C "},
                                  {Dir::In, "05 35 00 10 11 13 FF 92 "},
                                  {Dir::In, "02 55 11 FF 98 "},
                                  {Dir::Out, "02 35 00 FF C9 "}},
                                 {"         1 < 02 72 01 FF 8C ", "         2 < 02 55 11 FF 98 ",
                                  "         3 > 02 35 00 FF C9 "}},
                      FilterCase{"out_filter_hides_probe",
                                 "",
                                 "da",
                                 {{Dir::Out, "01 DA FF 25 "}, {Dir::In, "01 DA FF 25 "}},
                                 {"         1 < 01 DA FF 25 "}},
                      FilterCase{"several_codes_any_separation",
                                 "35,55",
                                 "",
                                 {{Dir::In, "05 35 00 10 11 13 FF 92 "},
                                  {Dir::In, "02 55 11 FF 98 "},
                                  {Dir::In, "02 72 01 FF 8C "}},
                                 {"         1 < 02 72 01 FF 8C "}},
                      FilterCase{"events_never_filtered",
                                 "CL",
                                 "CL",
                                 {{Dir::Event, "CLOSED"}, {Dir::Event, "PURGE ALL"}},
                                 {"         1  CLOSED", "         2  PURGE ALL"}},
                      FilterCase{"line_without_command_is_kept",
                                 "55",
                                 "",
                                 {{Dir::In, "55"}, {Dir::In, ""}},
                                 {"         1 < 55", "         2 < "}}),
    [](const auto& tp) { return std::string(tp.param.name); });

TEST(TrafficMonitor, ClearKeepsTheNumbering) {
    TfrmDebug form;
    form.AddLine(QStringLiteral("PURGE"));
    form.AddLine(QStringLiteral("PURGE ALL"));
    // Clear empties the view but not the counter: two lines and a Clear, and the next line is
    // numbered 3.
    form.Button1->click();
    EXPECT_TRUE(Shown(form).isEmpty());
    form.AddLine(QStringLiteral("CLOSED"));
    EXPECT_EQ(Shown(form), QStringList{QStringLiteral("         3  CLOSED")});
    EXPECT_EQ(form.contador(), 3u);
}

TEST(TrafficMonitor, KeepsOnlyTheNewestLines) {
    TrafficLineModel model;
    // The model is fed kMaxLines + 25 lines in batches of 1000, so the oldest 25 fall out and the
    // first row left is "26".
    const int total = TrafficLineModel::kMaxLines + 25;
    QStringList batch;
    for (int i = 1; i <= total; ++i) {
        batch.append(QString::number(i));
        if (batch.size() == 1000 || i == total) {
            model.AppendLines(batch);
            batch.clear();
        }
    }
    ASSERT_EQ(model.rowCount(), TrafficLineModel::kMaxLines);
    EXPECT_EQ(model.index(0, 0).data().toString(), QStringLiteral("26"));
    EXPECT_EQ(model.index(model.rowCount() - 1, 0).data().toString(), QString::number(total));

    // One batch larger than the cap keeps its own tail.
    TrafficLineModel small(nullptr, 3);
    small.AppendLines({"a", "b"});
    small.AppendLines({"c", "d", "e", "f"});
    EXPECT_EQ(small.rowCount(), 3);
    EXPECT_EQ(small.index(0, 0).data().toString(), QStringLiteral("d"));
}

TEST(TrafficMonitor, LinesFromOtherThreadsArriveInNumberOrder) {
    TfrmDebug form;
    constexpr int kPerThread = 2000;
    // Two threads each add 2000 lines while the main thread adds one. The rows shown must be
    // numbered 1 to 4001 in order, and each thread's lines must keep their order, so a line's
    // number and its place in the view must agree.
    auto writer = [&form](char tag) {
        for (int i = 0; i < kPerThread; ++i)
            form.AddLine(QStringLiteral("%1 %2").arg(QLatin1Char(tag)).arg(i));
    };
    std::thread a(writer, 'A');
    std::thread b(writer, 'B');
    form.AddLine(QStringLiteral("main"));
    a.join();
    b.join();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // Lines from other threads reach the view only through the main event loop, so events are
    // processed until all 4001 rows appear or 30 s pass.
    while (form.Memo1->model()->rowCount() < 2 * kPerThread + 1 &&
           std::chrono::steady_clock::now() < deadline)
        QCoreApplication::processEvents();

    const QStringList lines = Shown(form);
    ASSERT_EQ(lines.size(), 2 * kPerThread + 1);
    int nextA = 0;
    int nextB = 0;
    for (int i = 0; i < lines.size(); ++i) {
        // left(10) is the number column; mid(12) skips the number and the two characters that come
        // before an event's text.
        EXPECT_EQ(lines[i].left(10).trimmed().toInt(), i + 1) << lines[i].toStdString();
        const QString text = lines[i].mid(12);
        if (text.startsWith('A')) {
            EXPECT_EQ(text, QStringLiteral("A %1").arg(nextA++));
        } else if (text.startsWith('B')) {
            EXPECT_EQ(text, QStringLiteral("B %1").arg(nextB++));
        }
    }
    EXPECT_EQ(nextA, kPerThread);
    EXPECT_EQ(nextB, kPerThread);
}

TEST(TrafficMonitor, WindowLayout) {
    TfrmDebug form;
    EXPECT_EQ(form.windowTitle(), QStringLiteral("frmDebug"));
    // The window is expected to stay above other windows.
    EXPECT_TRUE(form.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(form.Button1->text(), QStringLiteral("Clear"));
}

} // namespace
