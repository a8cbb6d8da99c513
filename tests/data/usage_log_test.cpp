/*
 * Tests TDM against real SQLite files in temporary folders, in its usage-log and catalogue kinds.
 * For usage logs, CheckStat makes tables "0000" and "0001" when they are missing and keeps them
 * when they exist. GravaLog appends rows to "0001". GRavaSistemaUsado keeps one row per model,
 * system and adapter in "0000". An unusable log fails quietly after a single warning, and a
 * damaged log is moved aside and replaced. A catalogue is never created or changed: a missing or
 * broken file makes Open fail, and a good one opens read-only.
 */
#include "data/TDM.h"

#include "motrix3_demo.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QVariant>

namespace {

// A usage log in a temporary folder with a clock the test moves by hand.
struct UsageLogFixture : ::testing::Test {
    // Members are built in declaration order, so dir must come before path and path before log;
    // otherwise path would be taken from a folder that does not exist yet.
    QTemporaryDir dir;
    // The "log" subfolder does not exist yet, so CheckStat and the write calls must create it.
    QString path = dir.filePath(QStringLiteral("log/uso.db"));
    TDM log{TDM::Kind::UsageLog, path};
    // A fixed clock, so stored timestamps read back as exact strings such as "2024-03-10
    // 14:05:00.000".
    QDateTime now{QDate(2024, 3, 10), QTime(14, 5, 0)};

    void SetUp() override {
        // The lambda reads now on each call, so a test that moves now (90 seconds later, say)
        // changes the next timestamp written.
        log.Now = [this] { return now; };
    }

    // Returns the first column of the first row, or -1 when there is no row; a failed exec is a
    // non-fatal failure that prints the SQL.
    int Count(const QString& sql) {
        QSqlQuery q(log.Database());
        EXPECT_TRUE(q.exec(sql)) << sql.toStdString();
        return q.next() ? q.value(0).toInt() : -1;
    }
};

} // namespace

TEST_F(UsageLogFixture, CheckStatCreatesBothTablesOnceAndKeepsTheirRows) {
    ASSERT_TRUE(log.CheckStat());
    // One row written before Close, to show that reopening the same file keeps the data.
    ASSERT_TRUE(log.GravaLog(1, 2, 3, 4, 1000, QString()));
    log.Close();

    // A second TDM on the same path: CheckStat on tables that already exist must neither recreate
    // nor empty them, so the count stays 1.
    TDM again(TDM::Kind::UsageLog, path);
    ASSERT_TRUE(again.CheckStat());
    QSqlQuery q(again.Database());
    ASSERT_TRUE(q.exec(QStringLiteral("select count(*) from \"0001\"")));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), 1);
    ASSERT_TRUE(q.exec(QStringLiteral("select * from \"0000\"")));
    const QStringList columns0000 = {
        "id",         "data",       "id_montadora",     "id_grupomodelo", "id_modelo",
        "id_sistema", "cAdaptador", "codigoModeloDiag", "progMultiplex",  "adaptadorImagem",
        "titulo"};
    // Column names are compared by position, so the table's column order is part of what is
    // checked.
    for (int i = 0; i < columns0000.size(); ++i)
        EXPECT_EQ(q.record().fieldName(i), columns0000[i]);
}

TEST_F(UsageLogFixture, GravaLogWritesOneRowWithLocalTimeAndCutsAux) {
    struct Case {
        int funcao;
        QString aux, stored;
    };
    // Quotes of both kinds, a semicolon and SQL-like text must come back character for character.
    const QString quote = QStringLiteral("P0123|Sinal 'alto' do sensor; drop table \"0001\"--");
    const Case cases[] = {
        {1000, QString(), QString()},
        {1050, quote, quote},
        {3000, QString(300, QLatin1Char('a')), QString(255, QLatin1Char('a'))},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(log.GravaLog(9999, 700, 700, 700, c.funcao, c.aux));
        QSqlQuery q(log.Database());
        ASSERT_TRUE(
            q.exec(QStringLiteral("select data, id_montadora, id_grupomodelo, id_modelo, "
                                  "id_sistema, funcao, aux from \"0001\" order by id desc")));
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.value(0).toString(), QStringLiteral("2024-03-10 14:05:00.000"));
        EXPECT_EQ(q.value(1).toInt(), 9999);
        EXPECT_EQ(q.value(2).toInt(), 700);
        EXPECT_EQ(q.value(5).toInt(), c.funcao);
        EXPECT_EQ(q.value(6).toString(), c.stored);
    }
    // Three calls with the same ids give three rows: "0001" keeps every call.
    EXPECT_EQ(Count(QStringLiteral("select count(*) from \"0001\"")), 3);
}

TEST_F(UsageLogFixture, SystemUsedTwiceKeepsOneRowWithTheLaterTime) {
    const QString titulo = QStringLiteral("Chevrolet / Onix / 1.0 Flex / Injeção d'água");
    ASSERT_TRUE(log.GRavaSistemaUsado(1, 1, 101, 101, 3, 1201, "02010304", "fiat3_v3.png", titulo));
    now = now.addSecs(90);
    // Same first five arguments 90 seconds later: only the date moves, to 14:06:30; the other
    // columns keep the first call's values.
    ASSERT_TRUE(log.GRavaSistemaUsado(1, 1, 101, 101, 3, 9999, "changed", "changed", "changed"));
    EXPECT_EQ(Count(QStringLiteral("select count(*) from \"0000\"")), 1);

    QSqlQuery q(log.Database());
    ASSERT_TRUE(q.exec(QStringLiteral(
        "select data, codigoModeloDiag, progMultiplex, adaptadorImagem, titulo from \"0000\"")));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), QStringLiteral("2024-03-10 14:06:30.000"));
    EXPECT_EQ(q.value(1).toInt(), 1201);
    EXPECT_EQ(q.value(2).toString(), QStringLiteral("02010304"));
    EXPECT_EQ(q.value(3).toString(), QStringLiteral("fiat3_v3.png"));
    EXPECT_EQ(q.value(4).toString(), titulo);

    // Another adapter for the same model and system is another row.
    ASSERT_TRUE(log.GRavaSistemaUsado(1, 1, 101, 101, 1, 1201, "01010203", "obd16.png", titulo));
    // Only the adapter differs (1 instead of 3), and that is enough to make a second row.
    EXPECT_EQ(Count(QStringLiteral("select count(*) from \"0000\"")), 2);
    // Newest first, as the recently-used screen lists them.
    ASSERT_TRUE(
        q.exec(QStringLiteral("select cAdaptador from \"0000\" order by data desc limit 10")));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), 3);
}

TEST(UsageLogTest, UnusableLogFailsQuietlyAfterOneReport) {
    // Static, so the capture-less lambda can convert to a QtMessageHandler pointer; reset because
    // a static keeps its value if the test is run again.
    static int warnings = 0;
    warnings = 0;
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& msg) {
            // Only warnings that mention "Usage log" are counted, so unrelated Qt warnings do not
            // change the total.
            if (type == QtWarningMsg && msg.contains(QStringLiteral("Usage log")))
                ++warnings;
        });
    QTemporaryDir dir;
    QFile blocker(dir.filePath(QStringLiteral("log")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly)); // a file where the folder should be
    blocker.close();
    // The log's folder cannot be made because a plain file already holds its name.
    TDM log(TDM::Kind::UsageLog, dir.filePath(QStringLiteral("log/uso.db")));
    EXPECT_FALSE(log.CheckStat());
    EXPECT_FALSE(log.LastError().isEmpty());
    // Every repeated call fails, yet warnings ends at 1: only the first failure is reported.
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(log.CheckStat());
        EXPECT_FALSE(log.GravaLog(0, 0, 0, 0, 1050, QStringLiteral("P0100|x")));
        EXPECT_FALSE(log.GRavaSistemaUsado(0, 0, 0, 0, 0, 0, {}, {}, {}));
    }
    // The previous handler is restored before the check, so later output goes back to its usual
    // handler.
    qInstallMessageHandler(previous);
    EXPECT_EQ(warnings, 1);
}

// A log that is no database is kept aside and a new one takes its place, from this start on.
TEST(UsageLogTest, DamagedLogIsSetAsideAndANewOneCreated) {
    // Taken from a real log, so the header-damage case below keeps the rest of a valid file.
    QByteArray healthy;
    {
        QTemporaryDir dir;
        TDM log(TDM::Kind::UsageLog, dir.filePath(QStringLiteral("uso.db")));
        ASSERT_TRUE(log.GravaLog(1, 2, 3, 4, 1000, QString()));
        log.Close();
        QFile file(log.FilePath());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        healthy = file.readAll();
    }
    QByteArray badHeader = healthy;
    // The first 16 bytes, where SQLite keeps its header string, become 'x'.
    badHeader.replace(0, 16, QByteArray(16, 'x'));
    const std::pair<const char*, QByteArray> damaged[] = {
        {"not a database", QByteArray(4096, 'x')},
        {"header overwritten", badHeader},
    };
    for (const auto& [name, bytes] : damaged) {
        SCOPED_TRACE(name);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("log/uso.db"));
        QDir().mkpath(dir.filePath(QStringLiteral("log")));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();

        TDM log(TDM::Kind::UsageLog, path);
        // CheckStat still succeeds: the damaged file is renamed to path + ".bad" with its bytes
        // unchanged, and a fresh log is written in its place.
        ASSERT_TRUE(log.CheckStat()) << log.LastError().toStdString();
        EXPECT_EQ(log.SetAsideFile(), path + QStringLiteral(".bad"));
        QFile aside(log.SetAsideFile());
        ASSERT_TRUE(aside.open(QIODevice::ReadOnly));
        EXPECT_EQ(aside.readAll(), bytes);
        EXPECT_TRUE(log.GRavaSistemaUsado(1, 1, 101, 101, 3, 1201, "02010304", "obd.png", "t"));
        log.Close();

        // On the next start the new file is healthy, so nothing is set aside and the row written
        // before Close is still there.
        TDM again(TDM::Kind::UsageLog, path);
        ASSERT_TRUE(again.CheckStat());
        EXPECT_TRUE(again.SetAsideFile().isEmpty());
        QSqlQuery q(again.Database());
        ASSERT_TRUE(q.exec(QStringLiteral("select count(*) from \"0000\"")));
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.value(0).toInt(), 1);
    }
}

TEST(CatalogueTest, MissingCatalogueIsAnErrorAndNoFileAppears) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("db/catalogo.db"));
    TDM catalogue(TDM::Kind::Catalogue, path);
    // Unlike a usage log, a catalogue is opened without being created, so neither the folder nor
    // the file may appear.
    EXPECT_FALSE(catalogue.Open());
    EXPECT_FALSE(catalogue.LastError().isEmpty());
    EXPECT_FALSE(QFile::exists(path));
}

TEST(CatalogueTest, UnusableCatalogueFileIsAnErrorAndStaysUntouched) {
    QFile demo(QStringLiteral(MOTRIX3_DEMO_CATALOGUE));
    ASSERT_TRUE(demo.open(QIODevice::ReadOnly));
    const QByteArray demoBytes = demo.readAll();
    const std::pair<const char*, QByteArray> files[] = {
        {"empty file", QByteArray()},
        {"not a database", QByteArray(4096, 'x')},
        {"cut short by an interrupted copy", demoBytes.left(3000)},
    };
    for (const auto& [what, bytes] : files) {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("catalogo.db"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        TDM catalogue(TDM::Kind::Catalogue, path);
        EXPECT_FALSE(catalogue.Open()) << what;
        EXPECT_FALSE(catalogue.IsOpen()) << what;
        EXPECT_FALSE(catalogue.LastError().isEmpty()) << what;
        // Read back after Open to show the failed open did not rewrite or delete the file.
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), bytes) << what;
    }
}

TEST(CatalogueTest, OpensReadOnlyAndFailsAfterClose) {
    TDM catalogue(TDM::Kind::Catalogue, QStringLiteral(MOTRIX3_DEMO_CATALOGUE));
    ASSERT_TRUE(catalogue.Open()) << catalogue.LastError().toStdString();
    QSqlQuery q(catalogue.Database());
    ASSERT_TRUE(q.exec(QStringLiteral("select count(*) from montadoras")));
    // The connection is read-only, so the delete fails.
    EXPECT_FALSE(q.exec(QStringLiteral("delete from montadoras")));
    EXPECT_TRUE(catalogue.nxQry.exec(QStringLiteral("select * from sistemas")));
    catalogue.Close();
    // After Close, both the member query nxQry and a new query on Database() fail.
    EXPECT_FALSE(catalogue.nxQry.exec(QStringLiteral("select * from sistemas")));
    EXPECT_FALSE(QSqlQuery(catalogue.Database()).exec(QStringLiteral("select * from sistemas")));
}
