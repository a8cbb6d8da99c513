/*
 * Tests the value tile of the live screen. SetValue only stores a format code and a value; Update
 * then draws the figure's text and colour and the limit bar, and redoes the layout only when the
 * format has changed. The limits and the visual graph flag decide whether a value is out of range.
 * Numbers and limit labels share the default QLocale's decimal separator. Further tests cover the
 * loading caption per language, the chart and zoom buttons, elision of long titles and the button
 * pictures.
 */
#include "live/TcontFrame.h"

#include "data/ResourceHelpers.h"
#include "data/ui_text/PlainToolTip.h"
#include "ui/ShellPictures.h"
#include "ui/VisualStyles.h"
#include "ui/WrappedElidedLabel.h"

#include <gtest/gtest.h>

#include <QLocale>
#include <QSignalSpy>
#include <QToolButton>

#include <limits>
#include <variant>

namespace {

const QColor kDarkGreen(0x00, 0x44, 0x00);
const QColor kDarkRed(0x80, 0x00, 0x00);
const QColor kRed(0xFF, 0x00, 0x00);
const QColor kLime(0x00, 0xFF, 0x00);
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// A tile as the live screen makes it: limits, format 0 with the lower limit, and the loading
// caption until the first value.
struct Made {
    TcontFrame tile;
    Made(bool visualGraph, double min, double max) {
        // Language 1 gives the caption "Carregando...", which each case checks before its first
        // value.
        tile.SetLanguage(1);
        tile.SetTitulo(QStringLiteral("ROTAÇÃO"));
        tile.SetMin(min);
        tile.SetMax(max);
        tile.SetValue(0, min);
        tile.SetVisualGraph(visualGraph);
        tile.SetUltimoStatus(-1);
        tile.Update();
    }
};

TEST(ValueTile, FormatsAndLimitsGiveTheFigureItsTextColourAndBar) {
    struct Case {
        const char* name;
        bool visualGraph;
        double min, max;
        std::uint8_t fmt;
        std::variant<double, QString> value;
        QString shown;
        QColor colour;
        bool bar;
        double barPosition;
        QColor barColour;
    };
    const Case cases[] = {
        {"above the limits", true, 0, 100, 0x11, 150.0, "150.0", kDarkRed, true, 100, kRed},
        {"inside the limits", true, 0, 100, 0x11, 50.0, "50.0", kDarkGreen, true, 50, kLime},
        {"below the limits", true, 10, 100, 0x12, 2.5, "2.50", kDarkRed, true, 2.5, kRed},
        {"integer truncated before the comparison", true, 0, 12, 0x81, 12.7, "12", kDarkGreen, true,
         12, kLime},
        {"negative integer truncated toward zero", true, -3, 5, 0x89, -3.9, "-3", kDarkGreen, true,
         -3, kLime},
        {"no visual graph: never out of range", false, 0, 100, 0x23, 150.0, "150.000", kDarkGreen,
         false, 0, kLime},
        {"equal limits: no bar, never out of range", true, 0, 0, 0x11, 150.0, "150.0", kDarkGreen,
         false, 0, kLime},
        {"not a number is blank", true, 0, 100, 0x11, kNaN, "", kDarkGreen, true, 0, kLime},
        {"infinite integer is blank", true, 0, 100, 0x81, kInf, "", kDarkGreen, true, 0, kLime},
        {"text", true, 0, 100, 0x60, QStringLiteral("ABC"), "ABC", kDarkGreen, false, 0, kLime},
        {"text without its NULs", false, 0, 0, 0x6F, QString::fromUtf8("AB\0\0CD", 6), "ABCD",
         kDarkGreen, false, 0, kLime},
        {"format without a rule", true, 0, 100, 0x07, QStringLiteral("FORMATO DESC: 7"),
         "FORMATO DESC: 7", kDarkGreen, false, 0, kLime},
        {"format 0 keeps the loading caption", true, 0, 100, 0x00, 42.0, "Carregando...",
         kDarkGreen, true, 0, kLime},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Made m(c.visualGraph, c.min, c.max);
        EXPECT_EQ(m.tile.ShownText(), "Carregando...");
        if (const double* v = std::get_if<double>(&c.value))
            m.tile.SetValue(c.fmt, *v);
        else
            m.tile.SetValue(c.fmt, std::get<QString>(c.value));
        // The figure changes only on Update.
        EXPECT_EQ(m.tile.ShownText(), "Carregando...") << "SetValue draws nothing";
        m.tile.Update();
        EXPECT_EQ(m.tile.ShownText(), c.shown);
        EXPECT_EQ(m.tile.FigureColour(), c.colour);
        EXPECT_EQ(m.tile.BarShown(), c.bar);
        if (c.bar) {
            EXPECT_EQ(m.tile.BarPosition(), c.barPosition);
            EXPECT_EQ(m.tile.BarColour(), c.barColour);
        }
    }
}

// The integer overload gives the same text and bar position as a double of that value.
TEST(ValueTile, TheIntegerFormOfSetValueIsANumber) {
    Made m(true, 0, 100);
    m.tile.SetValue(0x84, 77);
    m.tile.Update();
    EXPECT_EQ(m.tile.ShownText(), "77");
    EXPECT_EQ(m.tile.BarPosition(), 77);
}

// Two Updates per step show that a repeated Update adds no layout. Only a format different from
// the one last laid out does. The count starts after Made, which laid out format 0, so the first
// step adds one. Precision follows the number format (1, 2 or 0 here), and a text format keeps the
// previous one.
TEST(ValueTile, LayoutChangesOnlyWithANewFormat) {
    Made m(true, 0, 100);
    const int start = m.tile.LayoutCount();
    struct Step {
        std::uint8_t fmt;
        std::variant<double, QString> value;
        int layouts;
        QString shown;
        int precision;
    };
    const Step steps[] = {
        {0x11, 1.0, 1, "1.0", 1},
        {0x11, 2.0, 1, "2.0", 1},
        {0x60, QStringLiteral("x"), 2, "x", 1},
        {0x60, QStringLiteral("y"), 2, "y", 1},
        {0x12, 3.0, 3, "3.00", 2},
        {0x81, 4.5, 4, "4", 0},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.fmt);
        if (const double* v = std::get_if<double>(&s.value))
            m.tile.SetValue(s.fmt, *v);
        else
            m.tile.SetValue(s.fmt, std::get<QString>(s.value));
        m.tile.Update();
        m.tile.Update();
        EXPECT_EQ(m.tile.LayoutCount() - start, s.layouts);
        EXPECT_EQ(m.tile.Formato(), s.fmt);
        EXPECT_EQ(m.tile.ShownText(), s.shown);
        EXPECT_EQ(m.tile.Precisao(), s.precision);
    }
}

// The limit labels use the default locale's separator and show decimals only when there are any: 2
// gives "2", and 2.5 gives "2,5" in German. Very small fractions are dropped, as with 1.00001 and
// 0.0004. No digit grouping appears.
TEST(ValueTile, LimitLabelsShowFractionsOnlyWhenThereAreAny) {
    struct Case {
        double limit;
        const char* english;
        const char* german;
    };
    const Case cases[] = {
        {2, "2", "2"},
        {2.5, "2.5", "2,5"},
        {0.125, "0.125", "0,125"},
        {-2.5, "-2.5", "-2,5"},
        {-2, "-2", "-2"},
        {0, "0", "0"},
        {12345.5, "12345.5", "12345,5"},
        {1.00001, "1", "1"},
        {0.0004, "0", "0"},
    };
    // The default locale is saved and set back at the end so later tests keep their separator.
    const QLocale saved;
    for (const QLocale& locale : {QLocale(QLocale::English), QLocale(QLocale::German)}) {
        QLocale::setDefault(locale);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.limit);
            const QString expected =
                QString::fromLatin1(locale.language() == QLocale::German ? c.german : c.english);
            // The upper limit is 100 above the lower one so the lower label is read first. SetMax
            // with the same value then checks the upper label's formatting.
            Made m(true, c.limit, c.limit + 100);
            EXPECT_EQ(m.tile.MinLabel(), expected);
            m.tile.SetMax(c.limit);
            EXPECT_EQ(m.tile.MaxLabel(), expected);
        }
    }
    QLocale::setDefault(saved);
}

// The figure and the limit labels beside it use one decimal separator, the user's.
TEST(ValueTile, FigureSharesTheLimitLabelsSeparator) {
    struct Case {
        std::uint8_t fmt;
        double value;
        const char* english;
        const char* german;
    };
    const Case cases[] = {
        {0x12, 12.3, "12.30", "12,30"},
        {0x11, 12345.5, "12345.5", "12345,5"},
        {0x13, -0.125, "-0.125", "-0,125"},
        {0x81, 1234.7, "1234", "1234"},
    };
    const QLocale saved;
    for (const QLocale& locale : {QLocale(QLocale::English), QLocale(QLocale::German)}) {
        QLocale::setDefault(locale);
        const bool german = locale.language() == QLocale::German;
        for (const Case& c : cases) {
            SCOPED_TRACE(c.english);
            // The lower limit 2.5 gives the label whose separator the figure must match. The upper
            // limit of 20000 keeps every value in range. An integer format shows 1234.7 as "1234",
            // with no separator in either locale.
            Made m(true, 2.5, 20000);
            m.tile.SetValue(c.fmt, c.value);
            m.tile.Update();
            EXPECT_EQ(m.tile.ShownText(), QString::fromLatin1(german ? c.german : c.english));
            EXPECT_EQ(m.tile.MinLabel(), german ? "2,5" : "2.5");
        }
    }
    QLocale::setDefault(saved);
}

// Languages 1, 2 and 3 have their own captions, and 7 shows the same caption as 1.
TEST(ValueTile, LoadingCaptionInTheTileLanguage) {
    const std::pair<int, const char*> cases[] = {
        {1, "Carregando..."}, {2, "Cargando..."}, {3, "Loading..."}, {7, "Carregando..."}};
    for (const auto& [language, caption] : cases) {
        TcontFrame tile;
        tile.SetLanguage(language);
        tile.SetVisualGraph(false);
        EXPECT_EQ(tile.ShownText(), caption);
    }
}

TEST(ValueTile, ChartMarkTogglesItsPictureAndZoomReportsTheTile) {
    TcontFrame tile;
    // ZoomClick reports this index.
    tile.idx = 7;
    auto* btnGrafico = tile.findChild<QToolButton*>(QStringLiteral("btnGrafico"));
    auto* btnZoom = tile.findChild<QToolButton*>(QStringLiteral("btnZoom"));
    ASSERT_NE(btnGrafico, nullptr);
    ASSERT_NE(btnZoom, nullptr);
    // The unmarked picture depends on the active style, so its name is built with the same helpers
    // the tile uses.
    const QString unmarked = ThemedPngName(QStringLiteral("Chart_24_"), ActiveStyleIsGlossy());
    EXPECT_EQ(tile.ChartImageName(), unmarked);

    const std::pair<bool, QString> afterClick[] = {{true, QStringLiteral("Chart_24_vm")},
                                                   {false, unmarked}};
    for (const auto& [marked, image] : afterClick) {
        // Each click toggles the mark. Marked gives Chart_24_vm in either style, unmarked gives
        // the themed name again, and the icon never ends up empty.
        btnGrafico->click();
        EXPECT_EQ(tile.ChartMarked(), marked);
        EXPECT_EQ(tile.ChartImageName(), image);
        EXPECT_FALSE(btnGrafico->icon().isNull());
    }

    QSignalSpy spy(&tile, &TcontFrame::ZoomClick);
    btnZoom->click();
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).toInt(), 7);
}

// A title too long for the tile keeps its start and, elided in the middle, its unit; the whole
// title is the tooltip. A short one shows whole, without a tooltip.
TEST(ValueTile, LongTitleKeepsItsStartAndItsUnit) {
    // Far longer than the tile's lines hold.
    const auto longer = [](const QString& start, const QString& middle, const QString& unit) {
        // Eight copies of the middle make the title far longer than the label can hold.
        return start + middle.repeated(8) + unit;
    };
    const QString rotation =
        longer(QStringLiteral("Rotação do motor"),
               QStringLiteral(" calculada a partir do sinal do sensor"), QStringLiteral(" (rpm)"));
    const QString slashes =
        longer(QStringLiteral("Pressão/"), QStringLiteral("Coletor/Admissão/Turbo/Intercooler/"),
               QStringLiteral(" (kPa)"));
    const struct {
        const char* name;
        QString title;
        QString start, unit;
        bool elided;
    } cases[] = {
        {"short", QStringLiteral("Rotação (rpm)"), QStringLiteral("Rotação"),
         QStringLiteral("(rpm)"), false},
        {"long", rotation, QStringLiteral("Rotação do motor"), QStringLiteral("(rpm)"), true},
        {"no blanks to break at", slashes, QStringLiteral("Pressão/"), QStringLiteral("(kPa)"),
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TcontFrame tile;
        tile.SetTitulo(c.title);
        // Shown and grabbed so the label is laid out and painted at its real size before its lines
        // are read.
        tile.show();
        auto* title = tile.findChild<WrappedElidedLabel*>(QStringLiteral("pnlTitulo"));
        ASSERT_NE(title, nullptr);
        title->grab();
        const WrappedElidedLabel::Shown shown = title->ShownText();
        ASSERT_FALSE(shown.lines.isEmpty());
        EXPECT_EQ(shown.elided, c.elided);
        EXPECT_TRUE(shown.lines.first().startsWith(c.start)) << shown.lines.first().toStdString();
        EXPECT_TRUE(shown.lines.last().endsWith(c.unit)) << shown.lines.last().toStdString();
        // The ellipsis character appears in the lines only when the title was elided.
        EXPECT_EQ(shown.lines.join(QString()).contains(QChar(0x2026)), c.elided);
        for (const QString& line : shown.lines)
            EXPECT_LE(title->fontMetrics().horizontalAdvance(line), title->contentsRect().width());
        // The tooltip holds the plain form of the whole title only when it was elided, and is
        // empty otherwise.
        EXPECT_EQ(title->toolTip(), c.elided ? PlainToolTip(c.title) : QString());
    }
}

// Both styles' chart pictures, the marked one and both zoom pictures must load from the shell
// resources.
TEST(ValueTile, ButtonPicturesExistForBothStyles) {
    for (const char* name :
         {"Chart_24_w", "Chart_24_b", "Chart_24_vm", "btnZoomContW", "btnZoomContB"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(ShellPng(QString::fromLatin1(name)).isNull());
    }
}

} // namespace
