// What the recording viewer reads from the catalogue: vehicle names, parameter titles and limits,
// and the fault rows' code and description.

#include "recorder/viewer/ViewerCatalogue.h"
#include "data/TDM.h"

#include "motrix3_demo.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

namespace {

// An in-memory catalogue with the real schema and a few rows of each table used.
class SmallCatalogue {
public:
    // Each instance opens its own connection under a fresh UUID name, so catalogues in different
    // tests never share or replace a Qt connection. The :memory: database lives only as long as
    // that connection.
    SmallCatalogue() : fName(QUuid::createUuid().toString()) {
        db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), fName);
        db.setDatabaseName(QStringLiteral(":memory:"));
        EXPECT_TRUE(db.open());
        QFile schema(QStringLiteral(MOTRIX3_CATALOGUE_SCHEMA));
        EXPECT_TRUE(schema.open(QIODevice::ReadOnly));
        // The schema is split on every ';', and whole lines starting with '--' are dropped before
        // each statement runs. Statements left blank are skipped.
        for (const QString& statement : QString::fromUtf8(schema.readAll()).split(u';')) {
            QString sql;
            for (const QString& line : statement.split(u'\n'))
                if (!line.trimmed().startsWith(QLatin1String("--")))
                    sql += line + u'\n';
            if (!sql.trimmed().isEmpty())
                Exec(sql);
        }
        for (const char* sql : kRows)
            Exec(QString::fromUtf8(sql));
    }
    ~SmallCatalogue() {
        db.close();
        // Drops this object's handle before removeDatabase, which warns about a connection that is
        // still in use.
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(fName);
    }
    void Exec(const QString& sql) {
        QSqlQuery q(db);
        // A failure reports the SQL and the driver's error but does not stop the test, so a bad
        // row shows up beside the assertions it breaks.
        EXPECT_TRUE(q.exec(sql)) << sql.toStdString() << ": " << q.lastError().text().toStdString();
    }

    QSqlDatabase db;

private:
    // The inserts name no columns, so each row depends on the schema's column order.
    static constexpr const char* kRows[] = {
        // Parameters: 1 in both tables, 2 with a unit of blanks, 3 twice in param_vg, 4 only
        // without limits, 5 only in another group; English rows that must not be read.
        "insert into param_vg values (7, 1, 1, ' Rotação ', ' rpm ', 100, 900, 1),"
        " (7, 3, 1, 'Engine speed', 'rpm', 100, 900, 1),"
        " (7, 1, 2, 'Correção', '   ', -25, 25, 2),"
        " (7, 1, 3, 'Primeira', 'V', 1, 2, 3), (7, 1, 3, 'Segunda', 'V', 3, 4, 4),"
        " (8, 1, 5, 'Outro grupo', '', 0, 1, 1)",
        "insert into param_svg values (9, 1, 1, 'Sem limites', 'x', '', 1),"
        " (9, 1, 4, 'Quilometragem', 'km', '', 2), (9, 3, 4, 'Mileage', 'km', '', 2)",
        // Faults of group 10 and the generic group 900; 272 is in both.
        "insert into falhas values (10, 272, 'P0110', '0110'), (900, 272, 'G0110', 'G110'),"
        " (900, 300, 'P012C', 'P012C'), (10, 301, ' P012D ', '')",
        "insert into traducao_falhas values (10, 272, 1, 'Do sistema'), (10, 272, 3, 'English'),"
        " (900, 272, 1, 'Genérica'), (900, 300, 1, 'Por texto'), (10, 301, 1, ' Aparada ')",
        "insert into mensagens_adicionais_falhas values (1, 1, 'Circuito aberto'),"
        " (1, 3, 'Open circuit'), (4, 1, '   ')",
        "insert into estado_falha values (2, 1, 'Permanente'), (3, 1, '')",
    };
    QString fName;
};

// A fault of a kind with a numeric code. The message and state numbers name rows of their tables:
// message 1 and state 2 have text, message 4 is blanks and state 3 is empty.
RecordedFault Numeric(int tipo, int codigo, int msg = 0, int estado = 0) {
    RecordedFault f;
    f.Tipo = tipo;
    f.codigo = codigo;
    f.MsgAdicional = msg;
    f.Estado = estado;
    return f;
}

// Code 272 of kind 1 does have a catalogue row. Marked reserved, it must still show its own PCBU
// code and the reserved text.
RecordedFault Reserved(const char* pcbu) {
    RecordedFault f = Numeric(1, 272, 1, 2);
    f.Reservado = true;
    f.PCBU = QString::fromLatin1(pcbu);
    return f;
}

// Kind 99 with codigo 0, so only codStr can match a catalogue row.
RecordedFault TextCode(const char* code, int msg = 0, int estado = 0) {
    RecordedFault f = Numeric(99, 0, msg, estado);
    f.codStr = QString::fromLatin1(code);
    return f;
}

} // namespace

TEST(ViewerCatalogue, ParameterTitlesAndLimits) {
    SmallCatalogue catalogue;
    ParameterCatalogue parameters;
    QString error;
    // Group 7 supplies the rows with limits from param_vg and group 9 the rows without limits from
    // param_svg. Group 8's row must stay unread.
    ASSERT_TRUE(parameters.Load(catalogue.db, 7, 9, &error)) << error.toStdString();

    struct Case {
        const char* name;
        int code;
        const char* title;
        bool hasLimits;
        double lower, upper;
    };
    // Code 1 also has an 'Engine speed' row that must be ignored. The title comes from ' Rotação '
    // and ' rpm ', trimmed and joined as 'title (unit)'.
    const Case cases[] = {
        {"in both tables: the one with limits wins, trimmed", 1, "Rotação (rpm)", true, 100, 900},
        {"unit of blanks: no parenthesis", 2, "Correção", true, -25, 25},
        {"twice in the table: the first row", 3, "Primeira (V)", true, 1, 2},
        {"only without limits", 4, "Quilometragem (km)", false, 0, 0},
        {"in another group only", 5, "", false, 0, 0},
        {"in neither table", 77, "", false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ParameterInfo info = parameters.Find(c.code);
        EXPECT_EQ(info.title, QString::fromUtf8(c.title));
        EXPECT_EQ(info.hasLimits, c.hasLimits);
        // Exact comparison: a parameter without limits must report 0 and 0.
        EXPECT_EQ(info.lim_inf, c.lower);
        EXPECT_EQ(info.lim_sup, c.upper);
    }
}

TEST(ViewerCatalogue, FaultRowsFollowTheKindRules) {
    SmallCatalogue catalogue;
    // The fallbacks: 'XX' is the code for a fault without a row, and 'Codigo reservado' is the
    // description where the kind rules call for it.
    FaultCatalogue faults(QStringLiteral("XX"), QStringLiteral("Codigo reservado"));
    QString error;
    // 10 is the vehicle's fault group and 900 the generic one. Code 272 is in both, and the group
    // 10 row must win.
    ASSERT_TRUE(faults.Load(catalogue.db, 10, 900, &error)) << error.toStdString();

    struct Case {
        const char* name;
        RecordedFault fault;
        const char* codigo;
        const char* descricao;
    };
    // Kind 0 gives the catalogue description alone. Kind 1 appends ' - message - state' only for
    // texts that are not blank. A kind 2 or text code without a row gets the reserved text, while
    // kind 0 gets an empty one.
    const Case cases[] = {
        {"kind 0 found, suffixes not added", Numeric(0, 272, 1, 2), "P0110", "Do sistema"},
        {"kind 0 not in the catalogue", Numeric(0, 999), "XX", ""},
        {"kind 1 found with message and state", Numeric(1, 272, 1, 2), "P0110",
         "Do sistema - Circuito aberto - Permanente"},
        {"blank message and empty state add nothing", Numeric(1, 272, 4, 3), "P0110", "Do sistema"},
        {"kind 1 reserved: its own code", Reserved("B1234"), "B1234", "Codigo reservado"},
        {"kind 2 not found: suffixes replaced", Numeric(2, 999, 1, 2), "XX", "Codigo reservado"},
        {"code of the generic group only", Numeric(1, 300), "P012C", "Por texto"},
        {"catalogue texts trimmed", Numeric(0, 301), "P012D", "Aparada"},
        {"text fault by its text code", TextCode("P012C", 1), "P012C",
         "Por texto - Circuito aberto"},
        {"text fault of the lower group first", TextCode("0110"), "P0110", "Do sistema"},
        {"text fault not in the catalogue", TextCode("ABCD", 1, 2), "XX", "Codigo reservado"},
        {"text fault is not looked up by number", TextCode("ZZ"), "XX", "Codigo reservado"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const FaultRowText row = faults.Describe(c.fault);
        EXPECT_EQ(row.codigo, QString::fromUtf8(c.codigo));
        EXPECT_EQ(row.descricao, QString::fromUtf8(c.descricao));
    }
}

TEST(ViewerCatalogue, VehicleOfADemoRecording) {
    // Reads the demo catalogue file, not SmallCatalogue, so these expectations rest on that file's
    // rows for model 101 and systems 101 and 103.
    TDM dm(TDM::Kind::Catalogue, QStringLiteral(MOTRIX3_DEMO_CATALOGUE));
    ASSERT_TRUE(dm.Open()) << dm.LastError().toStdString();
    RecordingVehicle v;
    QString error;
    ASSERT_TRUE(QueryRecordingVehicle(dm.Database(), 101, 101, &v, &error));
    // The caption starts with ' / ', so every name, the first included, follows a separator.
    EXPECT_EQ(VehicleCaption(v),
              QString::fromUtf8(" / Chevrolet / Onix / Onix 1.0 Flex / Injeção Magneti Marelli "
                                "IAW 4AF"));
    EXPECT_EQ(v.codigo_grupo_falhas, 10);
    EXPECT_EQ(v.codigo_falhas_genericas, 900);
    EXPECT_EQ(v.codigo_grupo_parametros, 20);
    EXPECT_EQ(v.codigo_grupo_visualgraph, 10);

    // A system the model does not have: names of the model, none of the system.
    ASSERT_TRUE(QueryRecordingVehicle(dm.Database(), 101, 103, &v, &error));
    EXPECT_EQ(v.nome_modelo, QStringLiteral("Onix 1.0 Flex"));
    EXPECT_TRUE(v.nome_sistema.isEmpty());
    // Without a row for the system the group codes stay 0, while the model's names are still
    // filled.
    EXPECT_EQ(v.codigo_grupo_falhas, 0);
    EXPECT_EQ(VehicleCaption(v), QStringLiteral(" / Chevrolet / Onix / Onix 1.0 Flex"));

    // A model the catalogue does not have: no names, and no bare separators.
    ASSERT_TRUE(QueryRecordingVehicle(dm.Database(), 99999, 101, &v, &error));
    EXPECT_EQ(VehicleCaption(v), QString());

    dm.Close();
    // On a closed database the query must fail and fill error.
    EXPECT_FALSE(QueryRecordingVehicle(dm.Database(), 101, 101, &v, &error));
    EXPECT_FALSE(error.isEmpty());
}
