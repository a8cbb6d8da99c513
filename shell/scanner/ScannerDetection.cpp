#include "shell/scanner/ScannerDetection.h"

#include "data/MessageDlg.h"
#include "data/TDiagFLX.h"
#include "data/TextTable.h"
#include "link/ScannerHold.h"
#include "link/TFrame.h"
#include "link/TSerial.h"
#include "recorder/io/RecorderActions.h"
#include "recorder/io/RecorderTexts.h"
#include "shell/scanner/IdentityExchanges.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QMetaObject>
#include <QTimer>

#include <cerrno>
#include <unistd.h>
#include <utility>

namespace {

qint64 NowMs() {
    static QElapsedTimer clock;
    if (!clock.isValid())
        clock.start();
    return clock.elapsed();
}

// True when the device exists but this user may not open it for reading and writing.
bool LacksPermission(const QString& port) {
    const QByteArray path = QFile::encodeName(port);
    return ::access(path.constData(), F_OK) == 0 && ::access(path.constData(), R_OK | W_OK) != 0 &&
           errno == EACCES;
}

} // namespace

ScannerDetection::ScannerDetection(TSerial& serial, TFrame& frame, TDiagFLX& settings,
                                   TLangDispatcher& languages, QObject* parent)
    : QObject(parent), FSerial(serial), FFrame(frame), FSettings(settings), FLanguages(languages) {
    FTmrRead = new QTimer(this);
    FTmrRead->setSingleShot(true);
    connect(FTmrRead, &QTimer::timeout, this, &ScannerDetection::TmrReadTimer);
    // A session that let go of the port has closed it or left it in a state to look at again: the
    // port is opened and identified again, but the scanner is the one already found, so nothing
    // about its recordings is asked again.
    ScannerHold::SetOnLastRelease([this] { ArmSearch(); });
    ListPorts = [this] {
        FSerial.BuscaPortas();
        return FSerial.Portas();
    };
}

ScannerDetection::~ScannerDetection() {
    ScannerHold::SetOnLastRelease({});
    FCancel.store(true);
    if (FWorker.joinable())
        FWorker.join();
    if (FHolding)
        ScannerHold::Release();
}

void ScannerDetection::USBIn() {
    FDownloadDue = true;
    ArmSearch();
}

void ScannerDetection::ArmSearch() {
    FSerial.SetTipoScanner(tsUSB);
    FNoAnswerRetriesLeft = Timeouts.NoAnswerRetries;
    FArrivalMs = NowMs();
    FTmrRead->start(Timeouts.RetryMs);
}

void ScannerDetection::USBOut() {
    // Closing is safe from any thread and wakes every wait on the channel; waiting for the lock
    // here could wait for a receiving thread that waits for a dialog this handler runs inside.
    FSerial.Close();
}

void ScannerDetection::TmrReadTimer() {
    FTmrRead->stop();
    // A tick during an identification or download (a re-plug meanwhile) is taken up after it.
    if (FBusy) {
        FTickWhileBusy = true;
        return;
    }
    // Opening the port would cut the recorder or a diagnosis session off in the middle of its
    // exchanges: the search runs when the last holder lets go.
    if (RecorderRunning() || ScannerHold::Held()) {
        ScannerHold::DeferSearch();
        return;
    }
    const QStringList ports = ListPorts ? ListPorts() : QStringList();
    FSerial.SetBaudrate(57600);
    if (ports.isEmpty()) {
        // The tty shows up a little after its USB device.
        if (FArrivalMs >= 0 && NowMs() - FArrivalMs < Timeouts.EmptyListRetryMs)
            FTmrRead->start(Timeouts.RetryMs);
        return;
    }
    if (FSerial.Open(ports.first())) {
        LeZentiq();
        return;
    }
    if (LacksPermission(ports.first()))
        ReportNoPermission(ports.first());
    FTmrRead->start(Timeouts.RetryMs);
}

void ScannerDetection::ReportNoPermission(const QString& port) {
    if (FPermissionReported)
        return;
    FPermissionReported = true;
    MessageDlgEx(RecorderText("IDS_0"), RecorderText("SCN_NO_PERMISSION").arg(port), mtWarning,
                 {RecorderText("IDS_27")}, 1, 1);
}

void ScannerDetection::SaveSettings() {
    if (FSettings.SaveToFile() || FSaveFailureReported)
        return;
    // Once a run: the scanner's language and serial number are kept for this run only.
    FSaveFailureReported = true;
    MessageDlgEx(
        RecorderText("IDS_0"),
        RecorderText("SCN_SETTINGS_NOT_SAVED").arg(FSettings.FileName(), FSettings.LastError()),
        mtWarning, {RecorderText("IDS_27")}, 1, 1);
}

bool ScannerDetection::LeZentiq() {
    if (FBusy || RecorderRunning() || ScannerHold::Held())
        return false;
    FBusy = true;
    FTickWhileBusy = false;
    FLast = {};
    ScannerHold::Take();
    FHolding = true;
    FCancel.store(false);
    const IdentityTimes times{Timeouts.SettleMs, Timeouts.SettleLimitMs, Timeouts.AnswerMs};
    FWorker = std::thread([this, times] {
        // The status bar says why the scanner is not identified yet; the notice of the outcome
        // follows it.
        const auto lineBusy = [this] {
            QMetaObject::invokeMethod(
                this,
                [this] {
                    if (StatusNotice)
                        StatusNotice(RecorderText("SCN_LINE_BUSY"));
                },
                Qt::QueuedConnection);
        };
        const ScannerIdentity identity = ReadScannerIdentity(FSerial, times, FCancel, lineBusy);
        QMetaObject::invokeMethod(
            this, [this, identity] { Finish(identity); }, Qt::QueuedConnection);
    });
    return true;
}

void ScannerDetection::Finish(const ScannerIdentity& identity) {
    FWorker.join();
    FHolding = false;
    ScannerHold::Release();
    struct Done {
        ScannerDetection& d;
        ~Done() {
            d.FBusy = false;
            if (d.FTickWhileBusy)
                d.FTmrRead->start(d.Timeouts.RetryMs);
        }
    } done{*this};
    // The viewer and the diagnosis start read the scanner's identity from the shared codec.
    CopyIdentity(identity, FFrame);

    IdentificationResult& result = FLast;
    result.serialAnswered = identity.serialAnswered;
    result.serial = identity.serie;
    // Without a serial-number answer nothing was identified and nothing changes; the scanner may
    // still be busy (sending the rest of a file), so the search tries again.
    if (!result.serialAnswered) {
        if (StatusNotice)
            StatusNotice(RecorderText("SCN_NO_ANSWER"));
        if (FNoAnswerRetriesLeft > 0) {
            --FNoAnswerRetriesLeft;
            FTickWhileBusy = true;
        }
        return;
    }
    FNoAnswerRetriesLeft = Timeouts.NoAnswerRetries;
    if (StatusNotice)
        StatusNotice(QString());
    const bool downloadDue = std::exchange(FDownloadDue, false);

    if (identity.identified && identity.idioma <= 2) {
        const int language = identity.idioma + 1;
        result.language = language;
        FLanguages.SetActiveLanguage(language);
        FSettings.setIdioma(language);
        SaveSettings();
    }
    if (result.serial == 0)
        return;

    const auto serial = static_cast<std::int32_t>(result.serial);
    if (FSettings.nrSerie() < 0 || FSettings.nrSerie() != serial) {
        FSettings.setNrSerie(serial);
        SaveSettings();
    }
    if (downloadDue)
        result.downloadRun = RunDownload();
    else if (MostraStatus)
        MostraStatus();
}

bool ScannerDetection::RunDownload() {
    if (SetTilesEnabled)
        SetTilesEnabled(false);
    const bool ran = static_cast<bool>(Download);
    if (ran)
        Download();
    if (SetTilesEnabled)
        SetTilesEnabled(true);
    if (MostraStatus)
        MostraStatus();
    return ran;
}
