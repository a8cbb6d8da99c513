#include "shell/Motrix3Start.h"

#include "data/DataRoot.h"
#include "data/MessageDlg.h"
#include "data/TextTable.h"
#include "data/UserDataMove.h"
#include "diagnosis/report/TfrmObsRelat.h"
#include "link/TSerial.h"
#include "link/monitor/TfrmDebug.h"
#include "motrix3_version.h"
#include "shell/ScreenTexts.h"
#include "shell/SingleInstance.h"
#include "shell/TerminationRequest.h"
#include "shell/TfrmMotrix3.h"
#include "shell/TfrmSplash.h"
#include "shell/entry/DataEntryPresenter.h"
#include "ui/SerialDebug.h"
#include "ui/ShellGlobals.h"
#include "ui/ShellPictures.h"
#include "ui/VisualStyles.h"

#include <QApplication>
#include <QDir>
#include <QFont>
#include <QProcess>
#include <QScreen>
#include <QTimer>

#include <cstdio>

namespace {

void SetUpFonts() {
    QFont::insertSubstitutions(QStringLiteral("Segoe UI Light"),
                               {QStringLiteral("DejaVu Sans"), QStringLiteral("Sans Serif")});
    QFont::insertSubstitutions(QStringLiteral("Segoe UI Black"),
                               {QStringLiteral("DejaVu Sans"), QStringLiteral("Sans Serif")});
    QFont::insertSubstitutions(QStringLiteral("Segoe UI"),
                               {QStringLiteral("DejaVu Sans"), QStringLiteral("Sans Serif")});
    QFont font(QStringLiteral("Segoe UI Light"));
    font.setPixelSize(16);
    QApplication::setFont(font);
}

// Said on the standard error, and in a message dialog where a window can be seen.
void ReportUnusableDataRoot(const QString& folder, const QString& why) {
    InitShellResources();
    TextTable texts;
    texts.LoadFromResource(TextTablePath(QStringLiteral("TfrmMotrix3")));
    const QString text = texts.GetTextOrDefault(QStringLiteral("Erro.PastaDados"))
                             .arg(QDir::toNativeSeparators(folder), why);
    std::fprintf(stderr, "motrix3: %s\n", qUtf8Printable(text));
    const QString platform = QGuiApplication::platformName();
    if (platform != QLatin1String("offscreen") && platform != QLatin1String("minimal"))
        MessageDlgEx(QStringLiteral("Motrix3"), text, mtError, {QStringLiteral("&OK")}, 1, 1);
}

QString UserDataMoveNotice(const UserDataMove& moved, const QString& from, const QString& to) {
    const QString table = QStringLiteral("TfrmMotrix3");
    QString text;
    if (!moved.moved.isEmpty())
        text = ScreenText(table, QStringLiteral("Aviso.DadosMovidos"))
                   .arg(QDir::toNativeSeparators(from), QDir::toNativeSeparators(to),
                        QString::number(moved.moved.size()));
    if (!moved.left.isEmpty()) {
        if (!text.isEmpty())
            text += QStringLiteral("\n\n");
        text += ScreenText(table, QStringLiteral("Aviso.DadosNaoMovidos"))
                    .arg(QDir::toNativeSeparators(from), QDir::toNativeSeparators(to));
        for (const QString& file : moved.left)
            text += QStringLiteral("\n") + QDir::toNativeSeparators(file);
    }
    return text;
}

} // namespace

int RunMotrix3(
    int argc, char** argv, std::function<void(QWidget* parent)> openStoredRecording,
    std::function<void(QWidget* parent, const TDiagInputs&)> openDiagnosis,
    std::function<void(QWidget* parent, const QList<TBuscaAutomatica>&, int)> openBuscaAutomatica) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Motrix3"));
    QApplication::setApplicationVersion(QStringLiteral(MOTRIX3_VERSION_STRING));

    // A finished update starts the program again, as it was started.
    const QString program = QCoreApplication::applicationFilePath();
    const QStringList arguments = QCoreApplication::arguments().mid(1);

    // A copy already running: end without a word. A data folder that cannot be used ends the
    // program with a word.
    SingleInstanceLock lock = AcquireSingleInstanceLock(DataRoot());
    if (lock.heldByAnotherCopy)
        return 0;
    if (!lock.lock) {
        ReportUnusableDataRoot(DataRoot(), lock.error);
        return 1;
    }
    // SIGTERM closes as the close image does: the main window's shut-down runs when the loop
    // ends (aboutToQuit), or below when it came before the loop ran.
    TerminationRequest termination;
    bool terminated = false;
    QuitOnTermination(termination, [&terminated] { terminated = true; });
    if (ProgrammingToolRunning()) {
        MessageDlgEx(QStringLiteral("Atenção"),
                     QStringLiteral("IDE sendo executado. Feche-o e tente novamente !"),
                     mtInformation, {QStringLiteral("&Ok")}, 0, 0, 450);
        return 0;
    }
    // The user's files that earlier versions kept beside the program, unless told where the
    // data folder is.
    UserDataMove moved;
    if (qEnvironmentVariableIsEmpty("MOTRIX3_HOME"))
        moved = MoveUserDataToDataRoot(ProgramFolder(), DataRoot());

    SetUpFonts();
    InitShellResources();
    SetActiveStyle(ActiveStyleName());
    QCoreApplication::processEvents();

    auto* splash = new TfrmSplash;
    splash->show();
    splash->repaint();
    QCoreApplication::processEvents();

    // Declared before the main window, so the new copy starts only after the window, the port
    // and the databases are gone.
    struct RestartWhenDone {
        SingleInstanceLock& lock;
        const QString& program;
        const QStringList& arguments;
        bool requested = false;
        ~RestartWhenDone() {
            if (requested && !RestartAfterLock(lock, [this] {
                    return QProcess::startDetached(program, arguments);
                }))
                std::fprintf(stderr, "motrix3: the updated program could not be started\n");
        }
    } restart{lock, program, arguments};
    TfrmMotrix3 main;
    InstallDataEntryDialog(&main);
    InstallRemarksDialog(&main);
    main.ConnectRecorder(std::move(openStoredRecording));
    if (openDiagnosis)
        main.ConnectDiagnosis(std::move(openDiagnosis));
    if (openBuscaAutomatica)
        main.ConnectBuscaAutomatica(std::move(openBuscaAutomatica));
    TfrmDebug debug;
    Serial->SetTrafficSink(&debug);
    SetTrafficMonitor(&debug);

    // Full screen from the first layout on, also where no window manager resizes it.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        main.setGeometry(screen->geometry());
    main.showFullScreen();
    splash->close();
    delete splash;
    if (!moved.moved.isEmpty() || !moved.left.isEmpty()) {
        const QString text = UserDataMoveNotice(moved, ProgramFolder(), DataRoot());
        QTimer::singleShot(0, &main, [text] {
            MessageDlgEx(LangText(QStringLiteral("IDS_0")), text, mtInformation,
                         {LangText(QStringLiteral("IDS_27"))}, 1, 1);
        });
    }

    const int code = terminated ? 0 : QApplication::exec();
    main.close();
    // Told to end (SIGTERM), the program ends, whatever the update asked for.
    restart.requested = !terminated && main.RestartRequested();
    SetTrafficMonitor(nullptr);
    Serial->SetTrafficSink(nullptr);
    return code;
}
