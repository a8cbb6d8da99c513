#include "shell/Motrix3Start.h"

#include "data/DataRoot.h"
#include "data/MessageDlg.h"
#include "link/TSerial.h"
#include "link/monitor/TfrmDebug.h"
#include "motrix3_version.h"
#include "shell/SingleInstance.h"
#include "shell/TfrmMotrix3.h"
#include "shell/TfrmSplash.h"
#include "shell/entry/DataEntryPresenter.h"
#include "ui/SerialDebug.h"
#include "ui/ShellGlobals.h"
#include "ui/ShellPictures.h"
#include "ui/VisualStyles.h"

#include <QApplication>
#include <QFont>
#include <QScreen>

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

} // namespace

int RunMotrix3(int argc, char** argv, std::function<void(QWidget* parent)> openStoredRecording,
               std::function<void(QWidget* parent, const TDiagInputs&)> openDiagnosis) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Motrix3"));
    QApplication::setApplicationVersion(QStringLiteral(MOTRIX3_VERSION_STRING));

    // A copy already running: end without a word.
    const auto lock = AcquireSingleInstanceLock(DataRoot());
    if (!lock)
        return 0;
    if (ProgrammingToolRunning()) {
        MessageDlgEx(QStringLiteral("Atenção"),
                     QStringLiteral("IDE sendo executado. Feche-o e tente novamente !"),
                     mtInformation, {QStringLiteral("&Ok")}, 0, 0, 450);
        return 0;
    }

    SetUpFonts();
    InitShellResources();
    SetActiveStyle(ActiveStyleName());
    QCoreApplication::processEvents();

    auto* splash = new TfrmSplash;
    splash->show();
    splash->repaint();
    QCoreApplication::processEvents();

    TfrmMotrix3 main;
    InstallDataEntryDialog(&main);
    main.ConnectRecorder(std::move(openStoredRecording));
    if (openDiagnosis)
        main.ConnectDiagnosis(std::move(openDiagnosis));
    TfrmDebug debug;
    Serial->SetTrafficSink(&debug);
    SetTrafficMonitor(&debug);

    // Full screen from the first layout on, also where no window manager resizes it.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        main.setGeometry(screen->geometry());
    main.showFullScreen();
    splash->close();
    delete splash;

    const int code = QApplication::exec();
    SetTrafficMonitor(nullptr);
    Serial->SetTrafficSink(nullptr);
    return code;
}
