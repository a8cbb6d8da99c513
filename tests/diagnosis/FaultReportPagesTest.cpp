// The printed fault report's pages, written as PDF and read back: the fields at their places,
// the captions of each language, page breaks by the bands' real heights, long texts whole, codes
// kept in their column, and texts printed as plain text.

#include "PdfReading.h"

#include "diagnosis/report/TrptFalhas.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <algorithm>

namespace {

using pdftest::Word;

constexpr double kFooterTop = 297.0 - 10.0 - 10.6; // mm from the paper's top edge
constexpr double kTextColumn = 10.0 + 31.8;        // where the descriptions start
const QDateTime kPrinted(QDate(2025, 3, 5), QTime(14, 7));

class ReportPages : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        report.Now = [] { return kPrinted; };
        // The preview writes the pages it would show.
        report.Steps.preview = [this](TrptFalhas& r, QWidget*) {
            QString error;
            EXPECT_TRUE(r.WritePdf(pdf, &error)) << error.toStdString();
        };
        report.Sistema = QStringLiteral("Demo > Injeção");
    }

    // Prints the report held now; the PDF's path.
    QString Print() {
        pdf = dir.filePath(QStringLiteral("report%1.pdf").arg(++prints));
        report.Preview(nullptr);
        return pdf;
    }

    static QVector<Trec> Rows(int count) {
        QVector<Trec> rows;
        for (int i = 1; i <= count; ++i)
            rows.push_back({QStringLiteral("R%1").arg(i, 2, 10, QLatin1Char('0')),
                            QStringLiteral("Falha n%1").arg(i, 2, 10, QLatin1Char('0'))});
        return rows;
    }

    QTemporaryDir dir;
    TrptFalhas report;
    QString pdf;
    int prints = 0;
};

// Words in reading order: by page, then line (within half a millimetre), then left to right.
std::vector<Word> Sorted(std::vector<Word> words) {
    std::sort(words.begin(), words.end(), [](const Word& a, const Word& b) {
        if (a.page != b.page)
            return a.page < b.page;
        if (std::abs(a.yMin - b.yMin) > 0.5)
            return a.yMin < b.yMin;
        return a.xMin < b.xMin;
    });
    return words;
}

QStringList Texts(const std::vector<Word>& words) {
    QStringList out;
    for (const Word& w : words)
        out << w.text;
    return out;
}

// The words of the description column, in reading order.
QStringList DescriptionWords(const std::vector<Word>& words) {
    std::vector<Word> column;
    for (const Word& w : words)
        if (w.xMin >= kTextColumn - 0.5 && w.yMin > 10 + 31.8 && w.yMin < kFooterTop)
            column.push_back(w);
    return Texts(Sorted(column));
}

// Whether the texts appear in this order (each after the one before) in text.
::testing::AssertionResult InOrder(const QString& text, const QStringList& expected) {
    qsizetype from = 0;
    for (const QString& e : expected) {
        const qsizetype at = text.indexOf(e, from);
        if (at < 0)
            return ::testing::AssertionFailure()
                   << "\"" << e.toStdString() << "\" missing or out of order in:\n"
                   << text.toStdString();
        from = at + e.size();
    }
    return ::testing::AssertionSuccess();
}

TEST_F(ReportPages, FieldsAtTheirPlaces) {
    report.Falhas = Rows(3);
    report.TextoSumario = QStringLiteral("Cliente aguarda");
    const std::vector<Word> words = pdftest::Words(Print());
    ASSERT_EQ(pdftest::PageCount(pdf), 1);

    struct Field {
        const char* first; // the field's first word; its left and top edges
        double x, y;
    };
    const Field fields[] = {
        {"Demo", 10 + 1.1, 10 + 20.6}, // the system
        {"05/03/2025", 167.0, 31.2},   // the date, placed on the page
        {"R01", 10 + 4.2, 10 + 31.8 + 1.6},
        {"Falha", 10 + 31.8, 10 + 31.8 + 1.6},
        {"Obs:", 10 + 4.2, 10 + 31.8 + 3 * 17.2 + 2.1},
        {"Cliente", 10 + 4.2, 10 + 31.8 + 3 * 17.2 + 8.7},
        {"1", 10 + 93.1, kFooterTop + 4.2}, // the page number
    };
    for (const Field& f : fields) {
        SCOPED_TRACE(f.first);
        const std::vector<Word> found = pdftest::Named(words, QString::fromUtf8(f.first));
        ASSERT_FALSE(found.empty());
        EXPECT_NEAR(found.front().xMin, f.x, 1.0);
        EXPECT_NEAR(found.front().yMin, f.y, 1.0);
    }
    EXPECT_EQ(pdftest::Named(words, QStringLiteral("14:07")).size(), 1u);

    // The title and the column heading are centred on their boxes.
    const Word title = pdftest::Named(words, QStringLiteral("Relatório")).at(0);
    const Word titleEnd = pdftest::Named(words, QStringLiteral("falhas")).at(0);
    EXPECT_NEAR((title.xMin + titleEnd.xMax) / 2, 10 + 69.9 + 44.7 / 2, 1.0);
    EXPECT_NEAR(title.yMin, 10 + 7.4, 1.0);
    const Word heading = pdftest::Named(words, QStringLiteral("Descrição")).at(0);
    EXPECT_NEAR((heading.xMin + heading.xMax) / 2, 10 + 0.5 + 189.2 / 2, 1.0);

    // Frame on the margin, rule under the title band, silver heading, both logos, white margin.
    const QImage page = pdftest::PageImage(pdf, 1, 50);
    ASSERT_FALSE(page.isNull());
    const auto px = [](double mm) { return static_cast<int>(mm / 25.4 * 50); };
    const auto dark = [&](int x, int y) { return qGray(page.pixel(x, y)) < 128; };
    const auto darkNear = [&](int x, int y, bool vertical) {
        for (int d = -1; d <= 1; ++d)
            if (vertical ? dark(x + d, y) : dark(x, y + d))
                return true;
        return false;
    };
    EXPECT_TRUE(darkNear(px(10), px(150), true)) << "left frame";
    EXPECT_TRUE(darkNear(px(200), px(150), true)) << "right frame";
    EXPECT_TRUE(darkNear(px(150), px(287), false)) << "bottom frame";
    EXPECT_TRUE(darkNear(px(150), px(10 + 31.8), false)) << "rule under the title band";
    EXPECT_FALSE(dark(px(5), px(150))) << "margin";
    const QColor silver = page.pixelColor(px(10 + 40), px(10 + 27.0));
    EXPECT_NEAR(silver.red(), 192, 8);
    EXPECT_NEAR(silver.green(), 192, 8);
    EXPECT_NEAR(silver.blue(), 192, 8);
    const auto inked = [&](double left, double width) {
        int n = 0;
        for (int x = px(left); x < px(left + width); ++x)
            for (int y = px(10); y < px(10 + 19.1); ++y)
                n += page.pixelColor(x, y) != QColor(Qt::white);
        return n;
    };
    EXPECT_GT(inked(10 + 1.1, 58.5), 200) << "company logo";
    EXPECT_GT(inked(10 + 124.9, 63.5), 200) << "software logo";
}

struct LanguageCase {
    int language;
    QStringList captions; // title, column heading, remarks label
};

TEST_F(ReportPages, CaptionsInEachLanguage) {
    const LanguageCase cases[] = {
        {1, {"Relatório de falhas", "Descrição", "Obs:"}},
        {2, {"Informe de Fallas", "Descripción", "Obs:"}},
        {3, {"Fault code report", "Description", "Notes:"}},
    };
    report.Falhas = Rows(1);
    for (const LanguageCase& c : cases) {
        SCOPED_TRACE(c.language);
        report.SetLanguage(c.language);
        EXPECT_TRUE(InOrder(pdftest::Text(Print()), c.captions));
    }
    EXPECT_EQ(report.Data().QRLabel5, QStringLiteral("Description"));
    report.SetLanguage(2);
    EXPECT_EQ(report.Data().QRLabel5, QStringLiteral("Descripción "));
}

TEST_F(ReportPages, EveryTextOnceInOrder) {
    const QString notice = QStringLiteral("--------");
    const QString noFaults = QStringLiteral("Não foram encontradas falhas !");
    struct Case {
        const char* name;
        QVector<Trec> rows;
        QString remarks;
        QStringList expected;
    };
    const Case cases[] = {
        {"ThreeRows",
         {{"P0200", "Sensor de rotação - Presente"},
          {"P0201", "Sensor de rotação - curto - Não presente"},
          {"U0100", "Comunicação perdida com a central - Presente"}},
         "Primeira linha\nSegunda linha",
         {"Relatório de falhas", "Demo > Injeção", "Descrição", "P0200",
          "Sensor de rotação - Presente", "P0201", "Sensor de rotação - curto - Não presente",
          "U0100", "Comunicação perdida com a central - Presente", "Obs:", "Primeira linha",
          "Segunda linha", "1"}},
        {"NoticeRowAlone",
         {{notice, noFaults}},
         "",
         {"Relatório de falhas", "Descrição", notice, noFaults, "Obs:", "1"}},
        {"NoRows", {}, "", {"Relatório de falhas", "Demo > Injeção", "Descrição", "Obs:", "1"}},
        // Markup is text like any other.
        {"Markup",
         {{"<b>x</b>", "<i>texto</i> &amp; <br>"}},
         "<b>x</b>",
         {"<b>x</b>", "<i>texto</i> &amp; <br>", "Obs:", "<b>x</b>"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        report.Falhas = c.rows;
        report.TextoSumario = c.remarks;
        const QString text = pdftest::Text(Print());
        EXPECT_EQ(pdftest::PageCount(pdf), 1);
        EXPECT_TRUE(InOrder(text, c.expected));
        EXPECT_EQ(text.count(QStringLiteral("Descrição")), 1);
    }
}

TEST_F(ReportPages, PagesFollowTheBandsRealHeights) {
    // A description of 600 characters.
    QString longText;
    for (int i = 1; longText.size() < 600; ++i)
        longText += QStringLiteral("palavra%1 ").arg(i, 3, 10, QLatin1Char('0'));
    struct Case {
        int rows;
        bool firstRowLong;
        int pages;
        int rowsOnFirstPage;
    };
    const Case cases[] = {
        {0, false, 1, 0},
        {1, false, 1, 1},
        {11, false, 1, 11},
        {12, false, 2, 12},
        {13, false, 2, 13},
        {14, false, 2, 13},
        {25, false, 2, 13},
        {26, false, 2, 13},
        {27, false, 3, 13},
        {28, false, 3, 13},
        // A grown band (ten lines, about 52 mm) pushes the summary over where short rows do not.
        {9, true, 1, 9},
        {10, true, 2, 10},
        {11, true, 2, 11},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rows << " rows" << (c.firstRowLong ? ", long" : ""));
        report.Falhas = Rows(c.rows);
        if (c.firstRowLong)
            report.Falhas[0].texto = longText;
        const std::vector<Word> words = pdftest::Words(Print());
        ASSERT_EQ(pdftest::PageCount(pdf), c.pages);

        // Every page's footer holds its number alone; nothing else reaches the footer.
        for (int p = 1; p <= c.pages; ++p) {
            QStringList footer;
            for (const Word& w : pdftest::OnPage(words, p))
                if (w.yMax > kFooterTop)
                    footer << w.text;
            EXPECT_EQ(footer, QStringList{QString::number(p)}) << "page " << p;
        }
        // The title band on the first page only.
        const std::vector<Word> heading = pdftest::Named(words, QStringLiteral("Descrição"));
        ASSERT_EQ(heading.size(), 1u);
        EXPECT_EQ(heading[0].page, 1);
        // Every row once, in order; the first page holds as many as expected.
        std::vector<Word> codes;
        for (const Word& w : words)
            if (w.text.size() == 3 && w.text.startsWith(QLatin1Char('R')))
                codes.push_back(w);
        codes = Sorted(codes);
        QStringList expected;
        for (const Trec& r : report.Falhas)
            expected << r.codigo;
        EXPECT_EQ(Texts(codes), expected);
        EXPECT_EQ(
            std::count_if(codes.begin(), codes.end(), [](const Word& w) { return w.page == 1; }),
            c.rowsOnFirstPage);
        // The summary comes last.
        const std::vector<Word> obs = pdftest::Named(words, QStringLiteral("Obs:"));
        ASSERT_EQ(obs.size(), 1u);
        EXPECT_EQ(obs[0].page, c.pages);
        if (!codes.empty() && codes.back().page == obs[0].page) {
            EXPECT_GT(obs[0].yMin, codes.back().yMax);
        }
    }
}

TEST_F(ReportPages, LongTextsAreWhole) {
    QStringList description, remarks;
    for (int i = 1; i <= 55; ++i)
        description << QStringLiteral("palavra%1").arg(i, 3, 10, QLatin1Char('0'));
    for (int i = 1; i <= 20; ++i)
        remarks << QStringLiteral("Linha%1 das observações").arg(i, 2, 10, QLatin1Char('0'));
    ASSERT_GE(description.join(QLatin1Char(' ')).size(), 600);

    report.Falhas = {{QStringLiteral("P0100"), description.join(QLatin1Char(' '))},
                     {QStringLiteral("P0200"), QStringLiteral("seguinte")}};
    report.TextoSumario = remarks.join(QLatin1Char('\n'));
    const std::vector<Word> words = pdftest::Words(Print());
    EXPECT_EQ(pdftest::PageCount(pdf), 1);

    QStringList columnExpected = description;
    columnExpected << QStringLiteral("seguinte");
    EXPECT_EQ(DescriptionWords(words), columnExpected);
    // The grown band keeps the next row below the description's last line.
    EXPECT_GT(pdftest::Named(words, QStringLiteral("P0200")).at(0).yMin,
              pdftest::Named(words, QStringLiteral("palavra055")).at(0).yMax);
    // Each remark on its own line, in order.
    std::vector<Word> lines;
    for (const Word& w : words)
        if (w.text.startsWith(QStringLiteral("Linha")))
            lines.push_back(w);
    QStringList firstWords;
    for (const QString& r : remarks)
        firstWords << r.section(QLatin1Char(' '), 0, 0);
    EXPECT_EQ(Texts(Sorted(lines)), firstWords);
    for (std::size_t i = 1; i < lines.size(); ++i)
        EXPECT_GT(Sorted(lines)[i].yMin, Sorted(lines)[i - 1].yMax - 0.1);
}

TEST_F(ReportPages, RemarksLongerThanAPageGoOnOverTheNextPages) {
    QStringList remarks;
    for (int i = 1; i <= 90; ++i)
        remarks << QStringLiteral("Nota%1").arg(i, 2, 10, QLatin1Char('0'));
    report.Falhas = Rows(3);
    report.TextoSumario = remarks.join(QLatin1Char('\n'));
    const std::vector<Word> words = pdftest::Words(Print());
    const int pages = pdftest::PageCount(pdf);
    EXPECT_GE(pages, 2);

    std::vector<Word> notes;
    for (const Word& w : words)
        if (w.text.startsWith(QStringLiteral("Nota")))
            notes.push_back(w);
    notes = Sorted(notes);
    EXPECT_EQ(Texts(notes), remarks);
    for (const Word& w : notes) {
        EXPECT_LT(w.yMax, kFooterTop) << w.text.toStdString();
        EXPECT_GT(w.yMin, 10.0) << w.text.toStdString();
    }
    // Started on the first page, under the rows, and ended on the last.
    EXPECT_EQ(notes.front().page, 1);
    EXPECT_EQ(notes.back().page, pages);
}

TEST_F(ReportPages, LongCodeWrapsInItsColumn) {
    const QString codes[] = {QStringLiteral("8-10100000-1"), QStringLiteral("ABCDEFGHIJKLMNOP")};
    for (const QString& code : codes) {
        SCOPED_TRACE(code.toStdString());
        report.Falhas = {{code, QStringLiteral("Descrição ao lado")}};
        const std::vector<Word> words = pdftest::Words(Print());
        const double textLeft = pdftest::Named(words, QStringLiteral("Descrição")).back().xMin;
        EXPECT_NEAR(textLeft, kTextColumn, 0.5);
        QString printed;
        // Words that start left of the description end before it.
        for (const Word& w : Sorted(words)) {
            if (w.xMin >= textLeft - 0.5 || w.yMin < 10 + 31.8 || w.yMax > kFooterTop)
                continue;
            printed += w.text;
            EXPECT_LT(w.xMax, textLeft) << w.text.toStdString();
        }
        EXPECT_TRUE(printed.startsWith(code)) << printed.toStdString();
    }
}

// The system's title stays in its box beside the date, whatever its length: shrunk, wrapped
// when it must be, every word printed.
TEST_F(ReportPages, SystemTitleStaysInItsBox) {
    QStringList longTitle, veryLong;
    for (int i = 1; i <= 14; ++i)
        longTitle << QStringLiteral("Sistema%1").arg(i, 2, 10, QLatin1Char('0'));
    for (int i = 1; i <= 40; ++i)
        veryLong << QStringLiteral("Injeção%1").arg(i, 2, 10, QLatin1Char('0'));
    const QStringList cases[] = {
        {QStringLiteral("Demo"), QStringLiteral(">"), QStringLiteral("Injeção")},
        longTitle,
        veryLong,
    };
    const QRectF box(10 + 1.1, 10 + 20.6, 150.0, 4.5); // on the paper, mm
    for (const QStringList& title : cases) {
        SCOPED_TRACE(title.join(QLatin1Char(' ')).toStdString());
        report.Sistema = title.join(QLatin1Char(' '));
        const std::vector<Word> words = pdftest::Words(Print());
        // Between the logos and the column heading, the date's two words left out.
        std::vector<Word> band;
        for (const Word& w : words)
            if (w.page == 1 && w.yMin > 10 + 19.1 && w.yMax < 10 + 25.9 &&
                w.text != QStringLiteral("05/03/2025") && w.text != QStringLiteral("14:07"))
                band.push_back(w);
        EXPECT_EQ(Texts(Sorted(band)), title);
        for (const Word& w : band) {
            EXPECT_GE(w.xMin, box.left() - 0.5) << w.text.toStdString();
            EXPECT_LE(w.xMax, box.right() + 0.5) << w.text.toStdString();
            EXPECT_GE(w.yMin, box.top() - 0.5) << w.text.toStdString();
            EXPECT_LE(w.yMax, box.bottom() + 0.5) << w.text.toStdString();
        }
        // The date keeps its place.
        const std::vector<Word> date = pdftest::Named(words, QStringLiteral("05/03/2025"));
        ASSERT_EQ(date.size(), 1u);
        EXPECT_NEAR(date[0].xMin, 167.0, 1.0);
    }
    // A short title keeps the full size: one line as high as the box allows.
    report.Sistema = QStringLiteral("Demo");
    const Word shortTitle = pdftest::Named(pdftest::Words(Print()), QStringLiteral("Demo")).at(0);
    EXPECT_GT(shortTitle.yMax - shortTitle.yMin, 2.5);
}

} // namespace
