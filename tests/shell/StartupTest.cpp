#include "MainWindowFixture.h"

#include "data/ScriptedDialogPresenter.h"
#include "data/TDM.h"
#include "shell/NavigationRules.h"
#include "shell/ThemeIni.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>

namespace {

class Startup : public MainWindowFixture {
protected:
    QString ThemePath() const { return home.filePath(QStringLiteral("theme.ini")); }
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
    CopyCatalogue();
    for (const Case& c : cases) {
        SetActiveStyle(QStringLiteral("Windows"));
        QFile::remove(ThemePath());
        if (c.content != nullptr)
            WriteTheme(c.content);
        Open();
        EXPECT_EQ(ActiveStyleName(), QString::fromLatin1(c.style)) << c.style;
        EXPECT_EQ(window->Estilo->currentText(), QString::fromLatin1(c.style));
        EXPECT_EQ(window->cbSnd1->isChecked(), c.snd1) << c.style;
        EXPECT_EQ(window->MState, msMontadoras);
        window.reset();
    }
}

TEST_F(Startup, ClosingFreesTheDatabasesAndWritesThemeIni) {
    CopyCatalogue();
    Open();
    ASSERT_TRUE(window->CatalogueAvailable());
    window->EstiloChange(QStringLiteral("Glossy"));
    window->cbSnd1->setChecked(false);
    window->frmTopbtnCloseClick();
    Pump();
    EXPECT_EQ(DM, nullptr);
    EXPECT_EQ(DM2, nullptr);
    const auto theme = ReadThemeIni(ThemePath());
    ASSERT_TRUE(theme.has_value());
    EXPECT_EQ(theme->Name, QStringLiteral("Glossy"));
    EXPECT_FALSE(theme->Snd1);
}

TEST_F(Startup, MissingCatalogueIsReportedOnceAndRecordingsStayReachable) {
    ScriptedDialogPresenter presenter;
    Open();
    EXPECT_FALSE(window->CatalogueAvailable());
    // Never a new empty catalogue.
    EXPECT_FALSE(QFile::exists(home.filePath(QStringLiteral("db/catalogo.db"))));
    const auto tiles = Children<TMenuItemS1>();
    ASSERT_EQ(tiles.size(), 1);
    EXPECT_EQ(tiles[0]->Msg, WM_GRAFICO_VLM);
    EXPECT_EQ(Children<QLabel>().size(), 1); // the notice
    EXPECT_EQ(presenter.windows.size(), 1u);
    EXPECT_TRUE(presenter.messages.empty()); // nothing modal

    window->btnHomeClick();
    Pump();
    EXPECT_EQ(presenter.windows.size(), 1u);

    // A page reached without a catalogue says so instead of querying.
    window->CarregaSistemaInfo();
    Pump();
    EXPECT_EQ(window->ParametroFrame(), nullptr);
    EXPECT_EQ(Children<QLabel>().size(), 1);
}

TEST_F(Startup, SharedObjectsAreMadeAndTheSettingsFileCreated) {
    CopyCatalogue();
    Open();
    EXPECT_NE(DM, nullptr);
    EXPECT_NE(DM2, nullptr);
    EXPECT_TRUE(QFile::exists(home.filePath(QStringLiteral("Motrix3.dat"))));
    EXPECT_TRUE(QDir(home.filePath(QStringLiteral("VLM"))).exists());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("VLM"));
}

} // namespace
