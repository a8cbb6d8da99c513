/*
 * Tests TextTable, which loads tab-separated rows of a key followed by one text per language, and
 * TLangDispatcher, which switches every linked table and Qt's standard button texts to one
 * language. Shared loads the shared table once for the whole test program and is reused by several
 * tests. The last test scans the source tree and checks that each "IDS_" key a source file quotes
 * exists in the shared table or in a table that file names.
 */
#include "data/TextTable.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDirIterator>
#include <QFile>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QSignalSpy>

namespace {

// Function-local statics load the table on first call only; the EXPECT runs on every call, so a
// failed load is reported in each test that uses it.
TextTable& Shared() {
    static TextTable table;
    static const bool loaded = table.LoadFromResource(TextTablePath(QStringLiteral("shared")));
    EXPECT_TRUE(loaded) << table.LastError().toStdString();
    return table;
}

} // namespace

TEST(TextTableTest, LookupFallsBackToPortugueseAndKeepsBlanks) {
    struct Case {
        const char* key;
        int language;
        const char* text;
    };
    // Languages outside 1 to 3 read the Portuguese column (IDS_45 at 0 and 4 gives "&Sim"), spaces
    // at either end of a text are kept, an absent key such as IDS_65 gives an empty string, and
    // keys match case-sensitively.
    const Case cases[] = {
        {"IDS_6", 2, "Ver. "},
        {"IDS_192", 3, "nome_adaptador_v3"},
        {"IDS_65", 1, ""},
        {"IDS_65", 3, ""},
        {"IDS_17", 3, " #  "},
        {"IDS_76", 1, " baixado. Clique em Graficos VLM para visualização !"},
        {"IDS_191", 1, "Adaptador "},
        {"IDS_191", 2, "Adaptador "},
        {"IDS_191", 3, "Adapter"},
        {"IDS_0", 2, "¡Atención"},
        {"IDS_16", 3, "Bluetooth: Unavailabe"},
        {"IDS_46", 1, "&Nâo"},
        {"IDS_45", 0, "&Sim"},
        {"IDS_45", 4, "&Sim"},
        {"ids_45", 1, ""},
    };
    TextTable& table = Shared();
    for (const Case& c : cases) {
        table.SetLanguage(c.language);
        EXPECT_EQ(table.GetTextOrDefault(QString::fromLatin1(c.key)), QString::fromUtf8(c.text))
            << c.key << " in " << c.language;
    }
}

TEST(TextTableTest, ParsesEscapesAndRejectsMalformedRows) {
    TextTable table;
    ASSERT_TRUE(table.LoadFromData("# comment\r\n"
                                   "\r\n"
                                   "A\tone\\ttab\tline\\nbreak\tback\\\\slash\r\n"
                                   "B\t C:\\dir \n"
                                   "C\tonly pt\n"));
    EXPECT_EQ(table.Text(QStringLiteral("A"), 1), QStringLiteral("one\ttab"));
    EXPECT_EQ(table.Text(QStringLiteral("A"), 2), QStringLiteral("line\nbreak"));
    EXPECT_EQ(table.Text(QStringLiteral("A"), 3), QStringLiteral("back\\slash"));
    EXPECT_EQ(table.Text(QStringLiteral("B"), 1), QStringLiteral(" C:\\dir "));
    EXPECT_EQ(table.Text(QStringLiteral("C"), 3), QStringLiteral("only pt"));
    EXPECT_EQ(table.Keys().size(), 3);

    // A row with five fields or with an empty key makes the whole load fail.
    EXPECT_FALSE(table.LoadFromData("X\ta\tb\tc\td\n"));
    EXPECT_FALSE(table.LoadFromData("\tno key\n"));
    // A failed load leaves the rows as they were.
    EXPECT_EQ(table.Text(QStringLiteral("C"), 1), QStringLiteral("only pt"));
    EXPECT_FALSE(table.LoadFromResource(QStringLiteral(":/texts/no_such_table.tsv")));
}

TEST(TextTableTest, DispatcherSwitchesEveryLinkedTable) {
    TLang lang;
    // A table built with the dispatcher's address is linked to it, so SetActiveLanguage reaches it
    // as well as siLang.
    auto* screen = new TextTable(&lang.siLangDispatcher);
    ASSERT_TRUE(screen->LoadFromData("Caption\tPrograma\tPrograma\tProgram\n"));
    // The spy counts LanguageChanged, which a screen can use to retranslate; one switch must emit
    // it once.
    QSignalSpy retranslate(screen, &TextTable::LanguageChanged);

    EXPECT_EQ(lang.siLang.GetTextOrDefault(QStringLiteral("IDS_45")), QStringLiteral("&Sim"));
    lang.siLangDispatcher.SetActiveLanguage(3);
    EXPECT_EQ(retranslate.count(), 1);
    EXPECT_EQ(screen->GetTextOrDefault(QStringLiteral("Caption")), QStringLiteral("Program"));
    EXPECT_EQ(lang.siLang.GetTextOrDefault(QStringLiteral("IDS_45")), QStringLiteral("&Yes"));

    delete screen; // a screen's table may go before the dispatcher
    // 9 is out of range, so the dispatcher falls back to language 1 and siLang answers in
    // Portuguese again.
    lang.siLangDispatcher.SetActiveLanguage(9);
    EXPECT_EQ(lang.siLangDispatcher.ActiveLanguage(), 1);
    EXPECT_EQ(lang.siLang.GetTextOrDefault(QStringLiteral("IDS_45")), QStringLiteral("&Sim"));
}

TEST(TextTableTest, QtDialogTextsFollowTheLanguage) {
    TLangDispatcher dispatcher;
    struct Case {
        int language;
        const char *cancel, *yes, *close, *retry;
    };
    const Case cases[] = {
        {1, "Cancela", "&Sim", "&Fechar", "&Teantar"},
        {2, "Cancelar", "&Sí", "&Cerrar", "&Reintente"},
        {3, "Cancel", "&Yes", "&Close", "&Retry"},
    };
    for (const Case& c : cases) {
        dispatcher.SetActiveLanguage(c.language);
        // The box is built after the switch so its buttons take their texts from the active
        // language.
        QDialogButtonBox box(QDialogButtonBox::Cancel | QDialogButtonBox::Yes |
                             QDialogButtonBox::Close | QDialogButtonBox::Retry);
        EXPECT_EQ(box.button(QDialogButtonBox::Cancel)->text(), QString::fromUtf8(c.cancel));
        EXPECT_EQ(box.button(QDialogButtonBox::Yes)->text(), QString::fromUtf8(c.yes));
        EXPECT_EQ(box.button(QDialogButtonBox::Close)->text(), QString::fromUtf8(c.close));
        EXPECT_EQ(box.button(QDialogButtonBox::Retry)->text(), QString::fromUtf8(c.retry));
    }
    // Texts outside the program's wording come from Qt's own translation.
    dispatcher.SetActiveLanguage(1);
    QDialogButtonBox box(QDialogButtonBox::Save);
    EXPECT_EQ(box.button(QDialogButtonBox::Save)->text(), QStringLiteral("Salvar"));
}

// The table file of that name anywhere in the source tree (screens keep theirs in their own
// resource bundles).
QString FindTableFile(const QString& root, const QString& name) {
    QDirIterator it(root, {name + QStringLiteral(".tsv")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (!path.mid(root.size()).startsWith(QStringLiteral("/build")))
            return path;
    }
    return {};
}

// Every "IDS_" key that the program reads from a table exists in that table. A source file
// reads from the shared table (LangText, Lang->siLang) and from the tables it names
// (TextTablePath, ScreenTable, ScreenText); keys known to be absent read as empty texts.
TEST(TextTableTest, EveryKeyTheSourcesUseExists) {
    // The environment variable overrides the compiled-in SOURCE_ROOT so the scan can run on
    // another source tree.
    QString root = qEnvironmentVariable("MOTRIX3_SOURCE_DIR");
    if (root.isEmpty())
        root = QStringLiteral(SOURCE_ROOT);
    const QSet<QString> knownAbsent = {QStringLiteral("IDS_65")};
    const QRegularExpression uses(
        QStringLiteral("LangText|siLang|TextTablePath|ScreenTable|ScreenText|\\.Text\\(\"IDS_"));
    // Every quoted IDS_ number in a file that passes the filter is checked, whichever call it
    // appears in.
    const QRegularExpression key(QStringLiteral("\"(IDS_\\d+)\""));
    // Captures the table name given as the first QStringLiteral argument; names go in a set so
    // each table is loaded once per file.
    const QRegularExpression named(QStringLiteral(
        "(?:TextTablePath|ScreenTable|ScreenText)\\(\\s*QStringLiteral\\(\"(\\w+)\"\\)"));
    int checkedFiles = 0;
    for (const char* folder : {"data", "shell", "recorder", "live", "diagnosis", "link", "app"}) {
        QDirIterator it(root + QLatin1Char('/') + QLatin1String(folder),
                        {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile file(it.next());
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            const QString source = QString::fromUtf8(file.readAll());
            if (!uses.match(source).hasMatch())
                continue;
            // The shared table is always searched; own holds the file's named tables and frees
            // them when the next file starts.
            std::vector<TextTable*> tables{&Shared()};
            std::vector<std::unique_ptr<TextTable>> own;
            QSet<QString> names;
            for (auto m = named.globalMatch(source); m.hasNext();)
                names.insert(m.next().captured(1));
            for (const QString& name : names) {
                const QString path = FindTableFile(root, name);
                EXPECT_FALSE(path.isEmpty())
                    << file.fileName().toStdString() << ": no table " << name.toStdString();
                QFile tableFile(path);
                // A missing table has already been reported above, so the file is still checked
                // against the tables that did load.
                if (path.isEmpty() || !tableFile.open(QIODevice::ReadOnly))
                    continue;
                own.push_back(std::make_unique<TextTable>());
                EXPECT_TRUE(own.back()->LoadFromData(tableFile.readAll())) << path.toStdString();
                tables.push_back(own.back().get());
            }
            ++checkedFiles;
            for (auto m = key.globalMatch(source); m.hasNext();) {
                const QString k = m.next().captured(1);
                // A key passes if any of the file's tables contains it.
                const bool found = std::any_of(tables.begin(), tables.end(),
                                               [&](TextTable* t) { return t->Contains(k); });
                EXPECT_TRUE(found || knownAbsent.contains(k))
                    << file.fileName().toStdString() << " uses " << k.toStdString();
            }
        }
    }
    // Guards against a scan that found nothing, as happens when root points at the wrong folder.
    EXPECT_GT(checkedFiles, 0);
}
