/*
 * Table-driven tests of the navigation rules: year-range captions, model captions with the group
 * removed, breadcrumbs by menu state, make icons by column, tile layouts that fill a column's
 * height before starting the next, one-step scrolling and the cap on ticked parameters. Each test
 * walks an array of cases and prints the inputs on a failure.
 */
#include "shell/NavigationRules.h"

#include <gtest/gtest.h>

namespace {

// "--" marks an open end and becomes ►; with both ends open the dash goes too, giving "(► ►)",
// while empty strings keep the plain " - " form.
TEST(NavigationRules, ConcatenaAnoMarksOpenEnds) {
    struct Case {
        const char *de, *ate, *expected;
    } cases[] = {
        {"2005", "2010", "(2005 - 2010)"},
        {"2005", "--", "(2005 ►)"},
        {"--", "2010", "(► - 2010)"},
        {"--", "--", "(► ►)"},
        {"", "", "( - )"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ConcatenaAno(QString::fromUtf8(c.de), QString::fromUtf8(c.ate)),
                  QString::fromUtf8(c.expected))
            << c.de << " " << c.ate;
}

// Only the first exact, case-sensitive match of the group is removed and the space after it stays,
// so "GOL 1.6" under "GOL" gives " 1.6"; an empty group leaves the name whole.
TEST(NavigationRules, ModeloCaptionDropsFirstOccurrenceOfGroupOnly) {
    struct Case {
        const char *nome, *grupo, *expected;
    } cases[] = {
        {"GOL 1.6", "GOL", " 1.6"},         {"Joy 1.0", "Onix", "Joy 1.0"},
        {"Gol Gol 1.0", "Gol", " Gol 1.0"}, {"gol 1.0", "Gol", "gol 1.0"}, // case-sensitive
        {"Palio Fire", "", "Palio Fire"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ModeloCaption(QString::fromUtf8(c.nome), QString::fromUtf8(c.grupo)),
                  QString::fromUtf8(c.expected))
            << c.nome;
}

TEST(NavigationRules, BreadcrumbByState) {
    // One set of captions serves every case; the loop overwrites only the state and the make
    // before each call.
    NavigationCaptions c{0,
                         3,
                         QStringLiteral("VW"),
                         QStringLiteral("Gol"),
                         QStringLiteral(" 1.6"),
                         QStringLiteral("ME7 (2005 ►)")};
    // Each deeper state adds one caption, joined by " / "; under the generic make the system-info
    // state stops after the group, and the make list and latest-systems states show nothing.
    struct Case {
        int state;
        int montadora;
        const char* expected;
    } cases[] = {
        {msMontadoras, 3, ""},
        {msGruposModelo, 3, "VW"},
        {msModelos, 3, "VW / Gol"},
        {msSistemas, 3, "VW / Gol /  1.6"},
        {msSistemaInfo, 3, "VW / Gol /  1.6 / ME7 (2005 ►)"},
        {msSistemaInfo, kMontadoraGenerica, "VW / Gol"},
        {msUltimosSistemas, 3, ""},
    };
    for (const Case& k : cases) {
        c.MState = k.state;
        c.id_montadora = k.montadora;
        EXPECT_EQ(MontaCaminhoMenu(c), QString::fromUtf8(k.expected)) << k.state;
    }
}

// Columns 0 to 3 and 9 name an icon; any other column, negative ones included, gives an empty
// name.
TEST(NavigationRules, MakeIconByColumn) {
    const std::pair<int, const char*> cases[] = {{0, "MenuItemCar"},
                                                 {1, "MenuItemTruck"},
                                                 {2, "MenuItemBus"},
                                                 {3, "MenuItemVan"},
                                                 {9, "MenuItemTruck"},
                                                 {4, ""},
                                                 {-1, ""}};
    for (const auto& [icone, name] : cases)
        EXPECT_EQ(MontadoraIconName(icone), QString::fromLatin1(name)) << icone;
}

// A tile stays in the column while the height minus its top still holds one tile: the third tile's
// top is 240, and 360 - 120 = 240 fits, but 359 - 120 = 239 does not.
TEST(NavigationRules, ColumnRuleFillsHeightThenStartsNewColumn) {
    const QSize tile(260, 120);
    struct Case {
        int count, height;
        QList<QPoint> expected;
    } cases[] = {
        // 360 high: three tiles fit exactly (360 - 120 >= 240).
        {4, 360, {{0, 0}, {0, 120}, {0, 240}, {260, 0}}},
        // 359 high: the third tile starts the second column.
        {4, 359, {{0, 0}, {0, 120}, {260, 0}, {260, 120}}},
        // Lower than one tile: every tile its own column.
        {3, 100, {{0, 0}, {260, 0}, {520, 0}}},
        {0, 500, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ColumnLayout(c.count, tile, c.height), c.expected) << c.height;
}

// A change of acronym always starts a new column at the top; within one acronym, a tile wraps when
// its top plus the tile height plus 20 exceeds the height, so 160 + 80 + 20 = 260 wraps at 259 and
// fits at 260.
TEST(NavigationRules, SystemTilesStartAColumnPerAcronym) {
    const QSize tile(300, 80);
    const auto s = [](std::initializer_list<const char*> list) {
        QStringList out;
        for (const char* item : list)
            out << QString::fromLatin1(item);
        return out;
    };
    struct Case {
        QStringList siglas;
        int height;
        QList<QPoint> expected;
    } cases[] = {
        // A short first column still moves the next acronym 300 px right, top 0.
        {s({"ID", "IJ", "IJ", "TA"}), 800, {{0, 0}, {300, 0}, {300, 80}, {600, 0}}},
        // 259 high: a column holds two tiles (160 + 80 + 20 > 259 after the second).
        {s({"IJ", "IJ", "IJ", "IJ", "IJ"}), 259, {{0, 0}, {0, 80}, {300, 0}, {300, 80}, {600, 0}}},
        // A full column followed by another acronym: only the acronym rule moves.
        {s({"IJ", "IJ", "TA"}), 259, {{0, 0}, {0, 80}, {300, 0}}},
        // 260 high: the third tile still fits (260 is not less than 160 + 80 + 20).
        {s({"IJ", "IJ", "IJ", "IJ"}), 260, {{0, 0}, {0, 80}, {0, 160}, {300, 0}}},
        {s({"TA"}), 100, {{0, 0}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SystemTileLayout(c.siglas, tile, c.height), c.expected)
            << c.siglas.join(',').toStdString();
}

// Each step moves by 100; leftward steps stop at 0, so 30 and 100 both give 0 and 250 gives 150.
TEST(NavigationRules, ScrollByOneIncrement) {
    struct Case {
        bool right;
        int position, range, expected;
    } cases[] = {
        {true, 0, 1000, 100}, {true, 900, 1000, 1000}, {true, 950, 1000, 900},
        {false, 30, 1000, 0}, {false, 100, 1000, 0},   {false, 250, 1000, 150},
        {false, 0, 1000, 0},
    };
    for (const Case& c : cases) {
        const int got = c.right ? ScrollRightPosition(c.position, c.range, 100)
                                : ScrollLeftPosition(c.position, 100);
        EXPECT_EQ(got, c.expected) << c.right << " " << c.position;
    }
}

// An unticked row may be ticked only while fewer than eight rows are ticked; a ticked row may
// always change, even at nine.
TEST(NavigationRules, TickCapAllowsOnlyTickedRowsAtEight) {
    struct Case {
        bool rowChecked;
        int count;
        bool allowed;
    } cases[] = {
        {false, 0, true}, {false, 7, true}, {false, 8, false},
        {true, 8, true},  {true, 9, true},  {false, 9, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParametroChangeAllowed(c.rowChecked, c.count), c.allowed)
            << c.rowChecked << " " << c.count;
}

} // namespace
