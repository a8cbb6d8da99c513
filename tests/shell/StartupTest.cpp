/*
 * Tests of how the main window starts and closes on its data root: theme.ini choosing the style
 * and the sound box, a close by the close image or by the window manager freeing DM and DM2 and
 * writing theme.ini, damaged settings or usage-log files set aside and reported on the first start
 * only, the notice shown when the catalogue is missing, and adapter pictures looked up folder by
 * folder. The Startup fixture adds theme-file helpers to MainWindowFixture, whose Open builds the
 * window that each test then drives and resets.
 */
#include "MainWindowFixture.h"

#include "data/ScriptedDialogPresenter.h"
#include "data/TDM.h"
#include "shell/NavigationRules.h"
#include "shell/ThemeIni.h"
#include "ui/ShellPictures.h"

#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLabel>

#include <functional>

namespace {

class Startup : public MainWindowFixture {
protected:
    QString ThemePath() const { return home.filePath(QStringLiteral("theme.ini")); }
    // Fails the current test when the file cannot be opened; the bytes are written exactly as
    // given.
    void WriteTheme(const QByteArray& content) {
        QFile file(ThemePath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
};

TEST_F(Startup, ThemeIniChoosesTheStyle) {
    struct Case {
        const char* content; // nullptr: no file
        const char* style;
        bool snd1;
    } cases[] = {
        {nullptr, "Windows", true},
        {"[THEME]\nNAME=Glossy\n[SOUNDS]\nSND1=false\n", "Glossy", false},
        {"[THEME]\nNAME=Sky\n", "Sky", true},
        {"[THEME]\nNAME=Ninguem\n[SOUNDS]\nSND1=false\n", "Windows", false},
    };
    // The catalogue is copied once; each case resets the style to Windows and deletes theme.ini so
    // nothing carries over from the window before.
    CopyCatalogue();
    // With no file the style stays Windows with sound on; an unknown name such as Ninguem also
    // leaves Windows while SND1 is still honoured.
    for (const Case& c : cases) {
        SetActiveStyle(QStringLiteral("Windows"));
        QFile::remove(ThemePath());
        if (c.content != nullptr)
            WriteTheme(c.content);
        Open();
        EXPECT_EQ(ActiveStyleName(), QString::fromLatin1(c.style)) << c.style;
        EXPECT_EQ(window->Estilo->currentText(), QString::fromLatin1(c.style));
        EXPECT_EQ(window->cbSnd1->isChecked(), c.snd1) << c.style;
        // Every start lands on the msMontadoras state, whatever the theme.
        EXPECT_EQ(window->MState, msMontadoras);
        // The window is destroyed so the next Open builds a fresh one that reads the next case's
        // theme.ini.
        window.reset();
    }
}

// The close image, and a close by the window manager or the session, end alike.
TEST_F(Startup, ClosingFreesTheDatabasesAndWritesThemeIni) {
    // Each entry pairs a trace name with a way to close the window; both must end in the same
    // state.
    const std::pair<const char*, std::function<void(TfrmMotrix3&)>> closes[] = {
        {"close image", [](TfrmMotrix3& w) { w.frmTopbtnCloseClick(); }},
        {"window manager", [](TfrmMotrix3& w) { w.close(); }},
    };
    CopyCatalogue();
    for (const auto& [name, closeIt] : closes) {
        SCOPED_TRACE(name);
        QFile::remove(ThemePath());
        Open();
        ASSERT_TRUE(window->CatalogueAvailable());
        // Style and sound are changed through the window, so the theme.ini written at close can be
        // checked against them.
        window->EstiloChange(QStringLiteral("Glossy"));
        window->cbSnd1->setChecked(false);
        closeIt(*window);
        // The close may finish on the event loop, so events are pumped before the checks.
        Pump();
        EXPECT_FALSE(window->isVisible());
        // DM and DM2 are already null while the window object still exists, so the close itself
        // freed them.
        EXPECT_EQ(DM, nullptr);
        EXPECT_EQ(DM2, nullptr);
        const auto theme = ReadThemeIni(ThemePath());
        ASSERT_TRUE(theme.has_value());
        EXPECT_EQ(theme->Name, QStringLiteral("Glossy"));
        EXPECT_FALSE(theme->Snd1);
        window.reset();
        // The style is process-wide, so it is put back to Windows for the next case and later
        // tests.
        SetActiveStyle(QStringLiteral("Windows"));
    }
}

// A damaged settings file or usage log found at start is set aside and said once, naming where
// it was kept; the next start, on the new files, says nothing.
TEST_F(Startup, FilesSetAsideAtStartAreReportedOnce) {
    // Each damaged file is paired with the name it must be moved to.
    const std::pair<const char*, const char*> damaged[] = {
        {"Motrix3.dat", "Motrix3.dat.bad"},
        {"log/uso.db", "log/uso.db.bad"},
    };
    CopyCatalogue();
    for (const auto& [file, aside] : damaged) {
        SCOPED_TRACE(file);
        QDir(home.path()).mkpath(QStringLiteral("log"));
        QFile bad(home.filePath(QString::fromLatin1(file)));
        ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
        // 4096 bytes of x form neither a valid settings file nor a database, so the start has to
        // set the file aside.
        bad.write(QByteArray(4096, 'x'));
        bad.close();
        // Two starts per file: the first must report exactly once, the second, on the newly made
        // files, must say nothing.
        for (int start = 0; start < 2; ++start) {
            ScriptedDialogPresenter presenter;
            Open();
            Pump();
            if (start == 0) {
                // The single message names the set-aside copy's full path in native separators,
                // and that copy exists.
                ASSERT_EQ(presenter.messages.size(), 1u);
                EXPECT_TRUE(presenter.messages[0].Msg.contains(
                    QDir::toNativeSeparators(home.filePath(QString::fromLatin1(aside)))));
                EXPECT_TRUE(QFile::exists(home.filePath(QString::fromLatin1(aside))));
            } else {
                EXPECT_TRUE(presenter.messages.empty());
            }
            window.reset();
        }
    }
}

// Adapter pictures are taken file by file: the user's own first, then the program's.
TEST(AdapterPictures, UsersOwnFirstThenTheProgramsThenThePlaceholder) {
    QTemporaryDir user;
    QTemporaryDir program;
    // The images differ only in width: 11 in the user's folder, 22 and 33 in the program's.
    auto save = [](const QString& path, int width) {
        QImage image(width, 10, QImage::Format_RGB32);
        image.fill(Qt::gray);
        ASSERT_TRUE(image.save(path, "PNG"));
    };
    save(user.filePath(QStringLiteral("obd.png")), 11);
    save(program.filePath(QStringLiteral("obd.png")), 22);
    save(program.filePath(QStringLiteral("gm16.png")), 33);
    // The order of the list sets priority: the user's folder is searched first.
    const QStringList folders{user.path(), program.path()};
    const int placeholder = PlaceholderPng().width();
    struct Case {
        const char* name;
        int width;
        bool missing;
    } cases[] = {
        {"", 11, false},
        {"obd.png", 11, false},
        {"gm16.png", 33, false},
        {"nenhum.png", placeholder, true},
        {"../obd.png", placeholder, true},
    };
    // An empty name gives width 11, the user's obd.png; gm16.png exists only in the program folder
    // and gives 33; an unknown name and one climbing out with .. both give the placeholder and set
    // missing.
    for (const Case& c : cases) {
        // missing starts as the opposite of the expected value, so the check passes only if the
        // call writes it.
        bool missing = !c.missing;
        EXPECT_EQ(AdapterPicture(folders, QString::fromLatin1(c.name), &missing).width(), c.width)
            << c.name;
        EXPECT_EQ(missing, c.missing) << c.name;
    }
}

// No catalogue is copied here, so the start finds none.
TEST_F(Startup, MissingCatalogueIsReportedOnceAndRecordingsStayReachable) {
    ScriptedDialogPresenter presenter;
    Open();
    EXPECT_FALSE(window->CatalogueAvailable());
    // Never a new empty catalogue.
    EXPECT_FALSE(QFile::exists(home.filePath(QStringLiteral("db/catalogo.db"))));
    // Only one tile, the VLM graph, is offered without a catalogue.
    const auto tiles = Children<TMenuItemS1>();
    ASSERT_EQ(tiles.size(), 1);
    EXPECT_EQ(tiles[0]->Msg, WM_GRAFICO_VLM);
    ASSERT_EQ(Children<QLabel>().size(), 1); // the notice
    // One window was presented at start; it must still be one after going home below.
    ASSERT_EQ(presenter.windows.size(), 1u);
    // The notice says where the catalogue was looked for: the data root, then beside the
    // program.
    for (const QString& folder : {home.path(), QCoreApplication::applicationDirPath()}) {
        const QString path = QDir::toNativeSeparators(folder + QStringLiteral("/db/catalogo.db"));
        EXPECT_TRUE(Children<QLabel>()[0]->text().contains(path)) << path.toStdString();
    }
    EXPECT_TRUE(presenter.messages.empty()); // nothing modal

    // Going home must not present the notice window again.
    window->btnHomeClick();
    Pump();
    EXPECT_EQ(presenter.windows.size(), 1u);

    // A page reached without a catalogue says so instead of querying.
    window->CarregaSistemaInfo();
    Pump();
    // No parameter frame is built and the label count stays at one.
    EXPECT_EQ(window->ParametroFrame(), nullptr);
    EXPECT_EQ(Children<QLabel>().size(), 1);
}

TEST_F(Startup, SharedObjectsAreMadeAndTheSettingsFileCreated) {
    CopyCatalogue();
    Open();
    EXPECT_NE(DM, nullptr);
    EXPECT_NE(DM2, nullptr);
    EXPECT_TRUE(QFile::exists(home.filePath(QStringLiteral("Motrix3.dat"))));
    // The VLM recordings folder is created under the data root at start.
    EXPECT_TRUE(QDir(home.filePath(QStringLiteral("VLM"))).exists());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("VLM"));
}

} // namespace
