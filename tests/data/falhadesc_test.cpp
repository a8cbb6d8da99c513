/*
 * Checks GetFalhaDesc, which turns one fault entry into a display code and a description using the
 * demo catalogue database, the shared text table for placeholder and suffix texts, and a log
 * callback. The fixture opens the catalogue and the table in SetUp, then builds a FalhaDescContext
 * per language whose text and log callbacks reach back into the fixture, so each call can be
 * checked for exactly one log row. A table-driven test walks numeric entries of kinds 0, 1 and 2
 * and text-coded entries; two more tests cover a closed catalogue and entries taken from a
 * TFalhasList.
 */
#include "data/FalhaDesc.h"
#include "data/TDM.h"
#include "data/TextTable.h"
#include "link/TFalhasList.h"

#include "motrix3_demo.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// One captured call of the context's log callback; the tests check funcao, modelo and aux, where
// aux must be the code and the description joined by "|".
struct LogRow {
    int montadora, grupomodelo, modelo, sistema, funcao;
    QString aux;
};

// One row of the table-driven test; idioma picks the language (1, 2 and 3 give the Portuguese,
// Spanish and English texts expected below), and grupo and genericas are passed straight through
// as the two group arguments of GetFalhaDesc.
struct Case {
    const char* name;
    int idioma;
    int grupo, genericas;
    FalhaEntry falha;
    const char* codigo;
    const char* descricao;
};

// Defaults leave status and reserved clear, PCBU empty and message and state at zero, so
// Numeric(1, 0x01A2) gives an entry with no suffixes.
FalhaEntry Numeric(int tipo, int codigo, bool status = false, bool reservado = false,
                   const char* pcbu = "", int msg = 0, int estado = 0) {
    FalhaEntry f;
    f.Tipo = tipo;
    f.codigo = codigo;
    f.Status = status;
    f.Reservado = reservado;
    f.PCBU = QString::fromLatin1(pcbu);
    f.MsgAdicional = msg;
    f.Estado = estado;
    return f;
}

// Sets Tipo to 99 and puts the code in codStr, leaving codigo at its default; state and message
// then add suffixes as they do for numeric kind-1 entries.
FalhaEntry Text(const char* code, int estado, int msg) {
    FalhaEntry f;
    f.Tipo = 99;
    f.codStr = QString::fromLatin1(code);
    f.Estado = estado;
    f.MsgAdicional = msg;
    return f;
}

// Each test gets its own catalogue handle, table and log, so rows logged in one test never reach
// another.
struct FalhaDescFixture : ::testing::Test {
    TDM catalogue{TDM::Kind::Catalogue, QStringLiteral(MOTRIX3_DEMO_CATALOGUE)};
    TextTable texts;
    std::vector<LogRow> log;

    void SetUp() override {
        // ASSERT stops the test when the demo catalogue or the shared table can't be loaded, since
        // every expected description needs both.
        ASSERT_TRUE(catalogue.Open());
        ASSERT_TRUE(texts.LoadFromResource(TextTablePath(QStringLiteral("shared"))));
    }

    // Sets the table's language before building the context so the text callback answers in
    // idioma; both lambdas capture this, so a context must not outlive the fixture.
    FalhaDescContext Context(int idioma) {
        texts.SetLanguage(idioma);
        FalhaDescContext c;
        c.catalogue = catalogue.Database();
        c.idioma = idioma;
        c.text = [this](const QString& key) { return texts.GetTextOrDefault(key); };
        c.log = [this](int m, int g, int mo, int s, int f, const QString& aux) {
            log.push_back({m, g, mo, s, f, aux});
        };
        return c;
    }
};

} // namespace

TEST_F(FalhaDescFixture, DescribesEachKindOfFault) {
    // Kind 0 appends the status word after "-" with no space and ignores message and state;
    // reserved or unknown kind-1 entries read "Código Reservado" with no suffixes, an unknown code
    // showing "XX" and a reserved one its PCBU; kind 2 shows the four hex digits; an unknown text
    // code keeps both its code and its suffixes.
    const Case cases[] = {
        {"kind 0 unknown, present", 1, 10, 900, Numeric(0, 0x7777, true), "XX",
         "Código Reservado- Presente"},
        {"kind 0 known, not present", 1, 10, 900, Numeric(0, 0x0100, false), "P0100",
         "Sensor de rotação - circuito aberto- Não presente"},
        {"kind 0 takes no extra-message suffix", 1, 10, 900,
         Numeric(0, 0x0100, true, false, "", 1, 2), "P0100",
         "Sensor de rotação - circuito aberto- Presente"},
        {"kind 1 reserved: display code, no suffixes", 1, 10, 900,
         Numeric(1, 0x0100, true, true, "P0123", 1, 2), "P0123", "Código Reservado"},
        {"kind 1 unknown drops its suffixes", 1, 10, 900,
         Numeric(1, 0x7777, true, false, "P7777", 1, 2), "XX", "Código Reservado"},
        {"kind 1 known with suffixes", 1, 10, 900, Numeric(1, 0x0100, true, false, "P0100", 1, 2),
         "P0100", "Sensor de rotação - circuito aberto - Circuito aberto - Permanente"},
        {"blank suffix texts add nothing", 1, 10, 900,
         Numeric(1, 0x0100, true, false, "P0100", 4, 3), "P0100",
         "Sensor de rotação - circuito aberto"},
        {"title with a quote", 1, 10, 900, Numeric(1, 0x01A2), "P01A2",
         "Sinal 'alto' do sensor MAP"},
        {"kind 2 known", 1, 10, 900, Numeric(2, 0x01A2), "01A2", "Código Reservado"},
        {"kind 2 unknown", 1, 11, 0, Numeric(2, 0x01A2), "01A2", "Código Reservado"},
        {"text code in cod_hexa", 1, 10, 900, Text("P0A0F", 1, 2), "P0A0F",
         "Falha de partida do motor - Curto ao positivo - Intermitente"},
        {"text code of the generic group", 1, 10, 900, Text("U0100", 0, 0), "U0100",
         "Comunicação perdida com a central"},
        {"unknown text code keeps it, with suffixes", 1, 10, 900, Text("ZZ99", 0, 1), "ZZ99",
         "Código Reservado - Circuito aberto"},
        {"shared code: lower group first", 1, 10, 900, Numeric(1, 0x0130), "P0130",
         "Bico injetor cilindro 1 - circuito aberto"},
        {"shared code: generic group alone", 1, 0, 900, Numeric(1, 0x0130), "P0130",
         "Sonda lambda 1 - circuito aberto"},
        {"catalogue texts are trimmed", 1, 11, 900, Numeric(1, 0x0250), "P0250",
         "Título com brancos"},
        {"Spanish", 2, 10, 900, Numeric(1, 0x0100, true, false, "P0100", 3, 2), "P0100",
         "Sensor de régimen - circuito abierto - Cortocircuito a masa - Permanente"},
        {"Spanish placeholders", 2, 10, 900, Numeric(0, 0x7777, false), "XX",
         "Código Reservado- Ausente"},
        {"English placeholders", 3, 10, 900, Numeric(0, 0x7777, true), "XX",
         "Reserved Code- Present"},
    };
    for (const Case& c : cases) {
        // Cleared per case so the size check below counts only this call's row.
        log.clear();
        QString codigo, descricao;
        // The arguments before grupo are the same for every case; the log row is expected to carry
        // modelo 101 and funcao 1050 whatever the entry.
        EXPECT_TRUE(GetFalhaDesc(Context(c.idioma), 1, 2, 101, 101, c.grupo, c.genericas, c.falha,
                                 codigo, descricao))
            << c.name;
        EXPECT_EQ(codigo, QString::fromUtf8(c.codigo)) << c.name;
        EXPECT_EQ(descricao, QString::fromUtf8(c.descricao)) << c.name;
        // ASSERT keeps log[0] from being read when nothing was logged.
        ASSERT_EQ(log.size(), 1u) << c.name;
        EXPECT_EQ(log[0].funcao, 1050);
        EXPECT_EQ(log[0].modelo, 101);
        EXPECT_EQ(log[0].aux, codigo + QStringLiteral("|") + descricao) << c.name;
    }
}

// Even with the catalogue closed the call fills the placeholder code "XX" and "Código Reservado"
// and logs once, but returns false.
TEST_F(FalhaDescFixture, ClosedCatalogueReportsFailureAndStillLogsOnce) {
    catalogue.Close();
    QString codigo, descricao;
    EXPECT_FALSE(
        GetFalhaDesc(Context(1), 0, 0, 0, 0, 10, 900, Numeric(1, 0x0100), codigo, descricao));
    EXPECT_EQ(codigo, QStringLiteral("XX"));
    EXPECT_EQ(descricao, QStringLiteral("Código Reservado"));
    EXPECT_EQ(log.size(), 1u);
}

TEST_F(FalhaDescFixture, TakesItsEntriesFromTheCodecsFaultList) {
    TFalhasList list;
    // Kind 1, code 0x0100, status bit clear, letter P with state 2, extra message 1.
    list.Add(std::uint64_t{0x01} | std::uint64_t{0x01} << 8 | std::uint64_t{0x22} << 24 |
             std::uint64_t{0x01} << 32);
    // A text entry with state 1 and message 2, the same values as Text("P0A0F", 1, 2) in the
    // table-driven test.
    list.Add(QStringLiteral("P0A0F"), 1, 2);
    const std::pair<const char*, const char*> expected[] = {
        {"P0100", "Sensor de rotação - circuito aberto - Circuito aberto - Permanente"},
        {"P0A0F", "Falha de partida do motor - Curto ao positivo - Intermitente"},
    };
    // The expected rows equal the table-driven cases for the same codes, so an entry read back
    // through FalhaEntryAt must describe exactly like one built by hand.
    for (int i = 0; i < list.Count(); ++i) {
        QString codigo, descricao;
        GetFalhaDesc(Context(1), 0, 0, 0, 0, 10, 900, FalhaEntryAt(list, i), codigo, descricao);
        EXPECT_EQ(codigo, QString::fromUtf8(expected[i].first));
        EXPECT_EQ(descricao, QString::fromUtf8(expected[i].second));
    }
}
