/*
 * Checks the page helpers that need no window. These are the choice of adapter candidates that
 * become tiles and the trimming of their fields, the 16-bit code check, a title with its unit, and
 * the fault list's leading rows.
 */
#include "data/TitleWithUnit.h"
#include "shell/InfoFrames.h"
#include "shell/PageQueries.h"

#include <gtest/gtest.h>

namespace {

// Builds a candidate whose name is padded with spaces, so the trimming rule is visible in the
// results.
AdaptadorCandidato Row(int code, const char* programacao, bool found = true) {
    AdaptadorCandidato row;
    row.found = found;
    row.info.cAdaptador = code;
    row.info.nome = QStringLiteral(" Cabo %1 ").arg(code);
    row.info.programacao = QString::fromLatin1(programacao);
    return row;
}

QList<int> Codes(const QList<AdaptadorInfo>& tiles) {
    QList<int> codes;
    for (const AdaptadorInfo& tile : tiles)
        codes << tile.cAdaptador;
    return codes;
}

// Trace of X X Y X: 1 is shown, 2 repeats X and is skipped, 3 shows Y, and 4's X differs from Y,
// so it is shown, giving {1, 3, 4}. A candidate that was not found makes no tile and does not
// become the last one shown.
TEST(PageRules, AdapterTilesSkipARepeatOfTheOneJustShown) {
    struct Case {
        const char* name;
        QList<AdaptadorCandidato> rows;
        QList<int> expected;
    } cases[] = {
        {"X X Y X", {Row(1, "X"), Row(2, "X"), Row(3, "Y"), Row(4, "X")}, {1, 3, 4}},
        {"empty first", {Row(1, ""), Row(2, "Y")}, {2}},
        {"untrimmed differ", {Row(1, "X"), Row(2, "X ")}, {1, 2}},
        {"missing adapter makes no tile and keeps the last shown",
         {Row(1, "X"), Row(9, "", false), Row(2, "X")},
         {1}},
        {"missing first", {Row(9, "", false), Row(2, "")}, {}},
        {"none", {}, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Codes(SelectAdapterTiles(c.rows)), c.expected) << c.name;
}

// The name, the picture file and the programming string all lose their surrounding spaces on the
// tile.
TEST(PageRules, AdapterTileFieldsAreTrimmed) {
    AdaptadorCandidato row = Row(5, " 01020304 ");
    row.info.arquivo = QStringLiteral(" a.png ");
    const QList<AdaptadorInfo> tiles = SelectAdapterTiles({row});
    ASSERT_EQ(tiles.size(), 1);
    EXPECT_EQ(tiles[0].nome, QStringLiteral("Cabo 5"));
    EXPECT_EQ(tiles[0].arquivo, QStringLiteral("a.png"));
    EXPECT_EQ(tiles[0].programacao, QStringLiteral("01020304"));
}

// Only 0 through 65535 give a value. Negative numbers and anything past 65535, up to 1 << 40, give
// none.
TEST(PageRules, CodesMustFitSixteenBits) {
    const std::pair<qlonglong, bool> cases[] = {
        {0, true}, {65535, true}, {65536, false}, {-1, false}, {1LL << 40, false}};
    for (const auto& [value, fits] : cases)
        EXPECT_EQ(Code16(value, "test").has_value(), fits) << value;
}

// The title and the unit are both trimmed. A blank or empty unit leaves the bare title without
// parentheses.
TEST(PageRules, TitleShowsItsUnitOnlyWhenPresent) {
    struct Case {
        const char *titulo, *unidade, *expected;
    } cases[] = {
        {" Rotação ", " rpm ", "Rotação (rpm)"},
        {"Estado", "   ", "Estado"},
        {"Estado", "", "Estado"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TitleWithUnit(QString::fromUtf8(c.titulo), QString::fromUtf8(c.unidade)),
                  QString::fromUtf8(c.expected));
}

// The rows are: an empty row, the label joined to the count with a space, another empty row, then
// the titles in order.
TEST(PageRules, FaultListRowsLeadWithTheTotal) {
    EXPECT_EQ(FalhasListRows(QStringLiteral("Total de Falhas:"), 250,
                             {QStringLiteral("a"), QStringLiteral("b")}),
              QStringList({QString(), QStringLiteral("Total de Falhas: 250"), QString(),
                           QStringLiteral("a"), QStringLiteral("b")}));
}

} // namespace
