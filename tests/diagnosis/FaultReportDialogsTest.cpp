// The report's dialogs: the remarks dialog (however it is closed, the typed text comes back), its
// captions, its place behind the widget presenter, and saving the report as PDF.

#include "PdfReading.h"

#include "data/MessageDlg.h"
#include "data/ScriptedDialogPresenter.h"
#include "diagnosis/report/TfrmObsRelat.h"
#include "diagnosis/report/TrptFalhas.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {

// name labels the run in SCOPED_TRACE, close is run while the dialog is shown, and accepted is the
// Accepted flag expected back.
struct CloseCase {
    const char* name;
    std::function<void(TfrmObsRelat&)> close;
    bool accepted;
};

TEST(RemarksDialog, GivesBackTheTypedTextHoweverClosed) {
    // Only Button1 accepts; the close box and Escape give Accepted false, yet every case must
    // still return the typed text.
    const CloseCase cases[] = {
        {"Button1", [](TfrmObsRelat& f) { QTest::mouseClick(f.Button1, Qt::LeftButton); }, true},
        {"CloseBox", [](TfrmObsRelat& f) { f.close(); }, false},
        {"Escape", [](TfrmObsRelat& f) { QTest::keyClick(&f, Qt::Key_Escape); }, false},
    };
    TfrmObsRelat form;
    // Set once before the loop; shownWith must be empty in every run, so neither this text nor the
    // previous run's typing survives a new showing.
    form.Memo1->setPlainText(QStringLiteral("left from the last report"));
    for (const CloseCase& c : cases) {
        SCOPED_TRACE(c.name);
        QString shownWith;
        // A zero-delay timer fires once RunRemarks is running its event loop, that is, while the
        // form is shown and RunRemarks is still blocked.
        QTimer::singleShot(0, &form, [&] {
            shownWith = form.Memo1->toPlainText();
            form.Memo1->setFocus();
            QTest::keyClicks(form.Memo1, QStringLiteral("abc"));
            // Return adds a line break instead of closing the form, which gives "abc\n<b>x</b>";
            // the markup comes back as literal text.
            QTest::keyClick(form.Memo1, Qt::Key_Return);
            QTest::keyClicks(form.Memo1, QStringLiteral("<b>x</b>"));
            c.close(form);
        });
        const RemarksResult result = RunRemarks(form);
        EXPECT_TRUE(shownWith.isEmpty()) << shownWith.toStdString();
        EXPECT_EQ(result.Accepted, c.accepted);
        EXPECT_EQ(result.Remarks, QStringLiteral("abc\n<b>x</b>"));
    }
}

TEST(RemarksDialog, CaptionsInEachLanguage) {
    struct Case {
        int language;
        const char *caption, *label;
    };
    const Case cases[] = {
        {1, "Impressão", "Observações do relatório:"},
        {2, "Imprimir", "Notas:"},
        {3, "Printing", "Report notes:"},
    };
    TfrmObsRelat form;
    // Fixed geometry (form 635x181, memo 601x89) and stay-on-top, checked once because SetLanguage
    // must not change them.
    EXPECT_EQ(form.size(), QSize(635, 181));
    EXPECT_EQ(form.Memo1->size(), QSize(601, 89));
    EXPECT_TRUE(form.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        form.SetLanguage(c.language);
        EXPECT_EQ(form.windowTitle(), QString::fromUtf8(c.caption));
        EXPECT_EQ(form.Label1->text(), QString::fromUtf8(c.label));
        // The button reads "Ok" in all three languages.
        EXPECT_EQ(form.Button1->text(), QStringLiteral("Ok"));
    }
}

TEST(RemarksDialog, InstalledBehindTheWidgetPresenter) {
    TfrmObsRelat* form = InstallRemarksDialog(nullptr);
    ASSERT_NE(form, nullptr);
    // A second install returns the same form, and frmObsRelat points to it.
    EXPECT_EQ(InstallRemarksDialog(nullptr), form);
    EXPECT_EQ(frmObsRelat.data(), form);
    form->SetLanguage(3);
    bool shown = false;
    QTimer::singleShot(0, form, [&] {
        shown = form->isVisible() && form->windowTitle() == QStringLiteral("Printing");
        QTest::keyClicks(form->Memo1, QStringLiteral("typed"));
        form->close();
    });
    // The presenter shows the installed form; closing it with close() gives Accepted false with
    // the text typed.
    const RemarksResult result = Presenter().EnterRemarks();
    EXPECT_TRUE(shown);
    EXPECT_FALSE(result.Accepted);
    EXPECT_EQ(result.Remarks, QStringLiteral("typed"));
    delete form;
    // frmObsRelat becomes null once the form is deleted.
    EXPECT_TRUE(frmObsRelat.isNull());
    // The presenter's pointer is cleared by hand so later tests do not reach the deleted form.
    WidgetPresenter().remarks = nullptr;
}

// One fault row; choosePdfFile returns chosen instead of opening a file dialog, so an empty chosen
// stands for Cancel. Messages shown during the test are recorded in presenter.messages.
class SaveReport : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        report.Falhas = {{QStringLiteral("P0200"), QStringLiteral("Sensor de rotação")}};
        report.Steps.choosePdfFile = [this](TrptFalhas&, QWidget*) { return chosen; };
    }

    QTemporaryDir dir;
    ScriptedDialogPresenter presenter;
    TrptFalhas report;
    QString chosen;
};

TEST_F(SaveReport, WritesTheChosenFileOrSaysWhyNot) {
    struct Case {
        const char* name;
        QString path;
        bool written;
        bool message;
    };
    // A folder nobody may write in, root included (a folder with its write bits cleared is
    // writable for root).
    const QString readOnlyFolder = QStringLiteral("/proc");
    // Checks first that the folder really refuses writes here; otherwise the ReadOnlyFolder case
    // would prove nothing.
    QFile probe(readOnlyFolder + QStringLiteral("/probe.pdf"));
    ASSERT_FALSE(probe.open(QIODevice::WriteOnly));
    const Case cases[] = {
        {"Writable", dir.filePath(QStringLiteral("relatorio.pdf")), true, false},
        {"ReadOnlyFolder", readOnlyFolder + QStringLiteral("/relatorio.pdf"), false, true},
        {"MissingFolder", dir.filePath(QStringLiteral("nao/existe.pdf")), false, true},
        {"Cancelled", QString(), false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        presenter.messages.clear();
        chosen = c.path;
        EXPECT_EQ(report.SavePdf(nullptr), c.written);
        // File existence is checked only when a path was chosen; Cancel has none.
        if (!c.path.isEmpty()) {
            EXPECT_EQ(QFile::exists(c.path), c.written);
        }
        ASSERT_EQ(presenter.messages.size(), c.message ? 1u : 0u);
        if (c.message) {
            EXPECT_EQ(presenter.messages[0].DlgType, mtError);
            // The error message must name the path with native separators.
            EXPECT_TRUE(presenter.messages[0].Msg.contains(QDir::toNativeSeparators(c.path)))
                << presenter.messages[0].Msg.toStdString();
        }
        if (c.written) {
            // One fault row fits on a single page.
            EXPECT_EQ(pdftest::PageCount(c.path), 1);
        }
    }
    // Nothing is left beside the files either.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files),
              QStringList{QStringLiteral("relatorio.pdf")});
}

TEST_F(SaveReport, PreviewMaximisedAtFullSizeSavesAsPdf) {
    chosen = dir.filePath(QStringLiteral("preview.pdf"));
    bool maximised = false;
    double zoom = 0;
    // Runs inside Preview's modal dialog. It records whether the dialog is maximised and the zoom,
    // triggers the action named "actSalvarPdf", then rejects. If that action is missing, the page
    // count check below fails.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QPrintPreviewDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        maximised = dialog->windowState().testFlag(Qt::WindowMaximized);
        if (const auto* preview = dialog->findChild<QPrintPreviewWidget*>())
            zoom = preview->zoomFactor();
        if (auto* save = dialog->findChild<QAction*>(QStringLiteral("actSalvarPdf")))
            save->trigger();
        dialog->reject();
    });
    report.Preview(nullptr);
    EXPECT_TRUE(maximised);
    EXPECT_DOUBLE_EQ(zoom, 1.0);
    EXPECT_EQ(pdftest::PageCount(chosen), 1);
    EXPECT_TRUE(presenter.messages.empty());
}

TEST(PdfFileName, SystemAndDateAsABareName) {
    struct Case {
        const char* sistema;
        const char* name;
    };
    // " > " becomes " - ", accents are dropped, "/" becomes "-", path steps are removed, and a
    // blank system leaves only the date.
    const Case cases[] = {
        {"Demo > Injeção", "Demo - Injecao 2025-03-05.pdf"},
        {"Fiat > Palio 1.0 > ABS/ESP", "Fiat - Palio 1.0 - ABS-ESP 2025-03-05.pdf"},
        {"../../etc/passwd", "etc-passwd 2025-03-05.pdf"},
        {"  ", "2025-03-05.pdf"},
        {"", "2025-03-05.pdf"},
    };
    TrptFalhas report;
    report.Now = [] { return QDateTime(QDate(2025, 3, 5), QTime(14, 7)); };
    for (const Case& c : cases) {
        report.Sistema = QString::fromUtf8(c.sistema);
        EXPECT_EQ(report.PdfFileName(), QString::fromUtf8(c.name)) << c.sistema;
    }
    report.Sistema = QString(300, QLatin1Char('a'));
    // A 300-character system still gives a name of at most 120 characters.
    EXPECT_LE(report.PdfFileName().size(), 120);
}

// The save dialog proposes a full path in the documents folder, made when it is missing.
TEST(PdfFileName, ProposedInTheDocumentsFolder) {
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    // Saved so the environment can be restored; the documents folder is found from HOME.
    const QByteArray homeBefore = qgetenv("HOME"), configBefore = qgetenv("XDG_CONFIG_HOME");
    qputenv("HOME", QFile::encodeName(home.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(QStringLiteral(".config"))));
    // The file dialog keeps its history in Qt's own settings, whose folder Qt fixes once a
    // process: without this, a second run would write into the first run's removed home.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                       home.filePath(QStringLiteral(".config")));
    const QString documents = home.filePath(QStringLiteral("Documents"));
    // Must be missing before the call, so folderMade shows that choosePdfFile created it.
    ASSERT_FALSE(QDir(documents).exists());

    TrptFalhas report;
    report.Now = [] { return QDateTime(QDate(2025, 3, 5), QTime(14, 7)); };
    report.Sistema = QStringLiteral("Demo > Injeção");
    bool folderMade = false;
    QStringList proposed;
    // Reads the dialog's proposed file, then rejects it, so choosePdfFile returns an empty path.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        folderMade = QDir(documents).exists();
        proposed = dialog->selectedFiles();
        dialog->reject();
    });
    EXPECT_TRUE(DefaultReportSteps().choosePdfFile(report, nullptr).isEmpty());
    // Restored before the expectations, so that failing expectations still leave the environment
    // as it was.
    qputenv("HOME", homeBefore);
    if (configBefore.isNull())
        qunsetenv("XDG_CONFIG_HOME");
    else
        qputenv("XDG_CONFIG_HOME", configBefore);
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                       QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));

    EXPECT_TRUE(folderMade);
    // A single full path: the documents folder joined to PdfFileName's bare name.
    EXPECT_EQ(proposed, QStringList{QDir(documents).filePath(
                            QStringLiteral("Demo - Injecao 2025-03-05.pdf"))});
}

} // namespace
