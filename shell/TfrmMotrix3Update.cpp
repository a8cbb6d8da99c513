// The main window's update check, update offer and wizard, and the server notices.

#include "shell/TfrmMotrix3.h"

#include "data/DataRoot.h"
#include "data/MessageDlg.h"
#include "data/TDM.h"
#include "data/TDiagFLX.h"
#include "data/TextTable.h"
#include "link/ScannerHold.h"
#include "net/NoticePoller.h"
#include "net/NoticeText.h"
#include "net/ServerAddresses.h"
#include "net/UpdateCheck.h"
#include "net/UpdateRecord.h"
#include "net/UpdateRun.h"
#include "net/VersionNumber.h"
#include "net/ui/NoticePopup.h"
#include "net/ui/TUpdateWizard.h"
#include "net/ui/UpdateTexts.h"

#include <QApplication>
#include <QDesktopServices>
#include <QNetworkAccessManager>
#include <QTimer>

namespace {

// Returns 0 when DiagFLX does not exist. The same value goes to the notice poller and to notice
// link targets.
qint64 SettingsSerial() {
    return DiagFLX != nullptr ? DiagFLX->nrSerie() : 0;
}

} // namespace

void TfrmMotrix3::StartServerTraffic() {
    if (FShutDown)
        return;
    RemoveStaleParts(DataRoot());
    // With neither address configured, no network manager is created. FNet then stays unset, and
    // RunUpdateWizard is only reached after an update offer.
    const ServerAddresses servers = ReadServerAddresses();
    if (servers.update.isEmpty() && servers.notices.isEmpty())
        return;
    FNet = new QNetworkAccessManager(this);
    // A refused update address is only logged; notices still start on their own address.
    if (!servers.update.isEmpty() && !UpdateAddressAllowed(servers.update)) {
        AppendUpdateLog(DefaultUpdatePlaces().logFile,
                        QStringLiteral("refused: updates are taken over https only, not from ") +
                            servers.update.toString());
    } else if (!servers.update.isEmpty()) {
        FUpdateCheck = new UpdateCheck(*FNet, this);
        FControlUrl = ControlFileUrl(servers.update);
        // The offered version is stored before the message is posted. WM_DO_UPDATE is handled
        // regardless of the screen generation.
        connect(FUpdateCheck, &UpdateCheck::UpdateAvailable, this, [this](const QString& version) {
            FOfferedVersion = version;
            PostMessage(WM_DO_UPDATE);
        });
        FUpdateCheck->Start(FControlUrl, OwnVersionNumber(), ReadUpdateRecord(),
                            ServerTimeouts.check);
    }
    if (!servers.notices.isEmpty()) {
        FNotices = new NoticePoller(*FNet, servers.notices, &SettingsSerial, this);
        FNotices->Timeouts = ServerTimeouts;
        connect(FNotices, &NoticePoller::Notice, this, [this](const QString& text) {
            Notification = text;
            MostraNotificacao();
        });
        FNotices->Start();
    }
}

void TfrmMotrix3::StopServerTraffic() {
    if (FUpdateCheck != nullptr)
        FUpdateCheck->Abort();
    if (FNotices != nullptr)
        FNotices->Stop();
    if (FNoticePopup)
        FNoticePopup->close();
}

bool TfrmMotrix3::UpdateCheckRunning() const {
    return FUpdateCheck != nullptr && FUpdateCheck->Running();
}

bool TfrmMotrix3::NoticesPolling() const {
    return FNotices != nullptr;
}

bool TfrmMotrix3::NoticeRequestRunning() const {
    return FNotices != nullptr && FNotices->RequestRunning();
}

NoticePopup* TfrmMotrix3::NoticeWindow() const {
    return FNoticePopup.data();
}

// The offer also waits while any modal dialog is open.
bool TfrmMotrix3::UpdateMustWait() const {
    return ScannerInUse() || QApplication::activeModalWidget() != nullptr;
}

void TfrmMotrix3::doUpdate() {
    // The offer appears at most once per run. FOfferShown is set before the dialog opens, so a
    // pending retry timer cannot show a second one.
    if (FOfferShown || FShutDown || FOfferedVersion.isEmpty())
        return;
    // Closing the catalogue under a download, a programming run or a screen that reads it
    // would pull it away from them: the offer waits until they are done.
    if (UpdateMustWait()) {
        // Each retry either shows the offer or schedules itself again.
        QTimer::singleShot(ServerTimeouts.offerRetryMs, this, &TfrmMotrix3::doUpdate);
        return;
    }
    FOfferShown = true;
    const int answer = MessageDlgEx(
        QString(), LangText(QStringLiteral("IDS_277")), mtRefresh,
        {LangText(QStringLiteral("IDS_45")), LangText(QStringLiteral("IDS_46"))}, 0, 0);
    // Only the agreeing button starts the update; a dialog closed without a button does not.
    if (answer == 1)
        RunUpdateWizard();
}

void TfrmMotrix3::RunUpdateWizard() {
    // The port search waits while the wizard runs.
    ScannerHold::Take();
    if (DM != nullptr)
        DM->Close();
    UpdateRun run(*FNet, FControlUrl, FOfferedVersion, OwnVersionNumber(), DefaultUpdatePlaces(),
                  ServerTimeouts);
    {
        TUpdateWizard wizard(run, FUpdateLanguage, this);
        wizard.Execute();
    }
    ScannerHold::Release();
    const UpdateRun::State state = run.state();
    // A run that neither finished nor failed is cancelled, the user is told, and the window
    // closes.
    if (state != UpdateRun::State::Finished && state != UpdateRun::State::Failed) {
        run.Cancel();
        MessageDlgEx(QString(), LangText(QStringLiteral("IDS_65")), mtInformation,
                     {LangText(QStringLiteral("IDS_27"))}, 1, 1);
        close();
        return;
    }
    const bool finished = state == UpdateRun::State::Finished;
    MessageDlgEx(finished ? QString() : LangText(QStringLiteral("IDS_0")),
                 UpdateOutcomeText(run, FUpdateLanguage), finished ? mtInformation : mtWarning,
                 {LangText(QStringLiteral("IDS_27"))}, 1, 1);
    // A restart is requested only when files were actually replaced.
    if (finished && run.Replaced() > 0) {
        FRestart = true;
        close();
        return;
    }
    // The catalogue is reopened; a failure is stored and reported through ReportCatalogueOnce.
    if (DM != nullptr && !DM->Open()) {
        FCatalogueError = DM->LastError();
        FCatalogueReported = false;
        ReportCatalogueOnce();
    }
}

void TfrmMotrix3::MostraNotificacao() {
    if (FShutDown)
        return;
    // Only one notice popup exists at a time, so a new notice replaces the old one.
    if (FNoticePopup)
        FNoticePopup->close();
    auto* popup =
        new NoticePopup(QStringLiteral("<b>VLM</b><br><br>") + SanitizedNotice(Notification), 1, 1,
                        ServerTimeouts.popupShownMs, this);
    connect(popup, &NoticePopup::LinkClicked, this, [this](const QString& href) {
        const auto url = NoticeLinkTarget(href, SettingsSerial());
        // A link that NoticeLinkTarget rejects opens nothing. Otherwise the OpenNoticeLink hook
        // takes precedence over the desktop handler.
        if (!url)
            return;
        if (OpenNoticeLink)
            OpenNoticeLink(*url);
        else
            QDesktopServices::openUrl(*url);
    });
    FNoticePopup = popup;
    popup->Popup();
}
