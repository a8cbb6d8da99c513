/*
 * Copies a recording from the scanner into a local folder and then erases it on the scanner. LeVLM
 * is the entry point: it refuses while another run, line settling or shutdown is under way, and
 * holds the scanner. It checks whether the log and configuration files exist, then asks for a
 * plate to name the files. Each file is received through Receive into a QSaveFile, and both are
 * committed and size-checked before the scanner's copies are deleted. When only a configuration is
 * present, it offers to erase it. gRunning and gShuttingDown are process-wide flags shared by all
 * instances.
 */
#include "recorder/io/RecordingDownload.h"

#include "data/MessageDlg.h"
#include "link/FrameCommands.h"
#include "link/ScannerHold.h"
#include "link/TFrame.h"
#include "link/TSerial.h"
#include "recorder/io/LineSettle.h"
#include "recorder/io/RecorderExchange.h"
#include "recorder/io/RecorderNames.h"
#include "recorder/io/RecorderProgress.h"
#include "recorder/io/RecorderTexts.h"
#include "recorder/io/ScopedRunFlag.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringList>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

const char* const kLogFile = "LOGFILE.LOG";
const char* const kConfigFile = "DIAGFILE.LOG";
// Largest read per loop turn for the log file and for the configuration file. The configuration
// also gets a pause after each chunk.
constexpr int kDataChunk = 260;
constexpr int kConfigChunk = 128;
constexpr int kPlateLength = 7;
constexpr int kPlateClass = 2; // letters and digits
// The event loop turns at least this often during a transfer.
constexpr qint64 kEventSliceMs = 5;
// Longest wait for the first byte of a chunk before the loop turns again.
constexpr int kByteWaitMs = 10;

// Shared by all instances: gRunning blocks a second LeVLM, and gShuttingDown cancels a running
// transfer and silences Fail's message.
bool gRunning = false;
bool gShuttingDown = false;

QString T(const char* key) {
    return RecorderText(key);
}

void Inform(const QString& caption, const QString& text, int type) {
    MessageDlgEx(caption, text, type, {T("IDS_27")}, 1, 0);
}

// Texts joined with single blanks: some translations lack the blanks around the name.
QString Joined(const QStringList& parts) {
    // Example: the parts " Saved ", "X" and "" give "Saved X". Empty parts are dropped, so no
    // double blanks appear.
    QStringList words;
    for (const QString& part : parts) {
        if (const QString word = part.trimmed(); !word.isEmpty())
            words.push_back(word);
    }
    return words.join(QLatin1Char(' '));
}

} // namespace

RecordingDownload::RecordingDownload(TSerial& serial, TFrame& frame, TransferProgress& progress,
                                     QString folder, RecorderTimeouts timeouts)
    : FSerial(serial), FFrame(frame), FProgress(progress), FFolder(std::move(folder)),
      FTimeouts(timeouts) {}

bool RecordingDownload::Running() {
    return gRunning;
}

void RecordingDownload::CancelForShutdown() {
    gShuttingDown = true;
}

void RecordingDownload::ShutdownOver() {
    gShuttingDown = false;
}

bool RecordingDownload::Cancelled() const {
    // A shutdown request cancels a transfer just as the Cancel button does.
    return gShuttingDown || FProgress.Canceled();
}

RecordingDownload::Presence RecordingDownload::FilePresence(const char* fileName) {
    if (FileExchange(FSerial, FFrame, reqFileInfo, fileName, FTimeouts.AnswerMs,
                     {ansFileInfo, false}) != ExchangeResult::Answered)
        return Presence::Unknown;
    // The file-info answer's CRC() value is taken as the presence flag: above 1 means present, 0
    // or 1 means absent.
    return FFrame.CRC() > 1 ? Presence::Present : Presence::Absent;
}

RecordingDownload::TransferError RecordingDownload::LinkError() const {
    // A failed exchange on a live port is reported as no answer, and on a dropped port as a
    // disconnection.
    return FSerial.Connected() ? TransferError::NoAnswer : TransferError::Disconnected;
}

bool RecordingDownload::DeleteFile(const char* fileName) {
    // The expected answer is reqFileDelete itself.
    return FileExchange(FSerial, FFrame, reqFileDelete, fileName, FTimeouts.AnswerMs,
                        {reqFileDelete, true}) == ExchangeResult::Answered;
}

QString RecordingDownload::Why(TransferError error, const QString& detail) {
    QString why;
    switch (error) {
    case TransferError::NoAnswer:
        why = T("REC_NO_ANSWER");
        break;
    case TransferError::Stalled:
        why = T("REC_STALLED");
        break;
    case TransferError::TooSlow:
        why = T("REC_TOO_SLOW");
        break;
    case TransferError::Cancelled:
        why = T("REC_CANCELLED");
        break;
    case TransferError::Disconnected:
        why = T("REC_DISCONNECTED");
        break;
    case TransferError::WriteError:
        // Only a write error carries a detail, which is appended to its text.
        why = T("REC_WRITE_ERROR") + detail;
        break;
    case TransferError::None:
        break;
    }
    return why;
}

DownloadResult RecordingDownload::Fail(TransferError error, const QString& detail) {
    // What is left of the transfer in the queue must not pass for a later answer.
    FSerial.Purge();
    DownloadResult r;
    r.outcome = DownloadOutcome::Failed;
    r.reason = Why(error, detail);
    // During shutdown the failure is returned without a dialog.
    if (!gShuttingDown)
        MessageDlgEx(T("IDS_0"), T("REC_DOWNLOAD_FAILED") + r.reason + T("REC_KEPT_ON_SCANNER"),
                     mtError, {T("IDS_27")}, 1, 0);
    return r;
}

DownloadResult RecordingDownload::FilesUnchecked(TransferError error) {
    FSerial.Purge();
    DownloadResult r;
    r.outcome = DownloadOutcome::Failed;
    r.reason = Why(error);
    // Used when a presence check fails. Unlike Fail, its message is shown even during shutdown.
    MessageDlgEx(T("IDS_0"), T("REC_FILES_UNCHECKED") + r.reason, mtError, {T("IDS_27")}, 1, 0);
    return r;
}

DownloadResult RecordingDownload::TransferFailed(TransferError error) {
    // The scanner goes on sending what is left of the file after a transfer that it did not end:
    // the port stays held until the line is quiet.
    if (error != TransferError::Disconnected)
        SettleLine(FSerial, FTimeouts.SettleLimitMs(FUnsent), FTimeouts.QuietMs);
    return Fail(error, error == TransferError::WriteError ? FWriteCause : QString());
}

DownloadResult RecordingDownload::OnlyConfiguration() {
    DownloadResult r;
    r.outcome = DownloadOutcome::ConfigKept;
    // Erasing is the answer that must be chosen: Enter keeps the configuration.
    const int answer =
        MessageDlgEx(T("IDS_0"), T("IDS_44"), mtConfirmation, {T("IDS_45"), T("IDS_46")}, 2, 2);
    // Only a result of 1 erases the file. Any other result keeps it and reports ConfigKept.
    if (answer != 1)
        return r;
    if (!DeleteFile(kConfigFile)) {
        Inform(T("IDS_0"), T("REC_CONFIG_DELETE_FAILED"), mtError);
        return r;
    }
    r.outcome = DownloadOutcome::ConfigDeleted;
    r.scannerFilesDeleted = true;
    Inform(T("IDS_0"), T("IDS_49"), mtInformation);
    return r;
}

RecordingDownload::TransferError RecordingDownload::Receive(const char* fileName, QSaveFile& out,
                                                            int chunk, int pauseMs,
                                                            std::uint32_t* announced) {
    if (Cancelled())
        return TransferError::Cancelled;
    // Until the size arrives, how much the scanner may still send is not known.
    FUnsent = -1;
    // No window blocks clicks before the progress window is up: they wait until then.
    const ExchangeResult answer = FileExchange(FSerial, FFrame, reqFileRead, fileName,
                                               FTimeouts.AnswerMs, {ansFileSize, false});
    if (answer != ExchangeResult::Answered)
        return LinkError();
    const std::uint32_t size = FFrame.FileSize();
    *announced = size;
    FUnsent = size;

    FProgress.Start(T("IDS_5"), T("IDS_68"), size);
    // The guard closes the progress window on every return from here on, including cancels and
    // errors.
    struct Finish {
        TransferProgress& p;
        ~Finish() { p.Finish(); }
    } finish{FProgress};
    const auto flags = FProgress.EventFlags();
    // One turn of the event loop lets the window appear before the first chunk.
    QCoreApplication::processEvents(flags);

    QElapsedTimer overall, stall, turn;
    overall.start();
    stall.start();
    turn.start();
    // Example with the defaults: a 288000-byte file may take 30000 + 100000 = 130000 ms in all.
    const long long limitMs = FTimeouts.TransferLimitMs(size);
    TBufferCom buf;
    std::uint32_t received = 0;
    // Each turn checks, in order, for a cancel, the port, the overall limit and a stall. A
    // zero-size file skips the loop and succeeds at once.
    while (received < size) {
        if (Cancelled())
            return TransferError::Cancelled;
        if (!FSerial.Connected())
            return TransferError::Disconnected;
        if (overall.elapsed() > limitMs)
            return TransferError::TooSlow;
        if (stall.elapsed() > FTimeouts.StallMs)
            return TransferError::Stalled;

        // Take what has arrived, never more than the file's rest: bytes past it belong to
        // whatever the scanner sends next.
        const auto left = static_cast<int>(std::min<std::uint32_t>(size - received, INT32_MAX));
        buf.resize(static_cast<std::size_t>(std::min(left, chunk)));
        // Waits at most kByteWaitMs for bytes, so the loop keeps turning while the line is idle.
        const int n = FSerial.ReadArrived(buf, kByteWaitMs);
        if (n > 0) {
            // errno is cleared first so that a value left over from an earlier call is not taken
            // as this write's cause.
            errno = 0;
            if (out.write(reinterpret_cast<const char*>(buf.data()), n) != n) {
                // The file device's own text is often "Unknown error" here; the system's error
                // (a full disk, a size limit) is the cause.
                const int err = errno;
                FWriteCause =
                    err != 0 ? QString::fromLocal8Bit(std::strerror(err)) : out.errorString();
                return TransferError::WriteError;
            }
            received += static_cast<std::uint32_t>(n);
            FUnsent = size - received;
            // Only arriving bytes reset the stall timer. Time spent in processEvents counts toward
            // both limits.
            stall.restart();
            if (pauseMs > 0)
                PauseResponsive(pauseMs, flags);
        }
        // Events are processed at least every kEventSliceMs, when the file completes, and whenever
        // a read returned nothing. An idle line therefore still keeps the window responsive and
        // its Cancel button reachable.
        if (turn.elapsed() >= kEventSliceMs || received == size || n == 0) {
            FProgress.SetPosition(received);
            QCoreApplication::processEvents(flags);
            turn.restart();
        }
    }
    FProgress.SetPosition(received);
    return TransferError::None;
}

DownloadResult RecordingDownload::LeVLM() {
    if (gRunning || LineSettling() || gShuttingDown)
        return {DownloadOutcome::Busy, {}, {}, {}, false, {}};
    // Both guards live until LeVLM returns, so they cover every path below.
    const ScopedRunFlag running(gRunning);
    const ScopedScannerHold hold;

    // If either presence check fails, the run stops before anything is asked of the user.
    const Presence log = FilePresence(kLogFile);
    if (log == Presence::Unknown)
        return FilesUnchecked(LinkError());
    const Presence config = FilePresence(kConfigFile);
    if (config == Presence::Unknown)
        return FilesUnchecked(LinkError());
    if (log == Presence::Absent && config == Presence::Absent)
        return {DownloadOutcome::NothingOnScanner, {}, {}, {}, false, {}};
    // A configuration without a log leads only to the offer to erase that configuration.
    if (log == Presence::Absent)
        return OnlyConfiguration();

    DataEntryRequest prompt;
    prompt.Msg = T("IDS_62");
    prompt.TamanhoDados = kPlateLength;
    prompt.TipoEntradaDados = kPlateClass;
    const DataEntryResult typed = Presenter().EnterData(prompt);
    QString plate;
    // The plate becomes part of a file name: anything but letters and digits is not used.
    if (typed.Res == 1 && IsValidPlate(typed.Dados) && typed.Dados.size() <= kPlateLength)
        plate = typed.Dados;

    if (!QDir().mkpath(FFolder))
        return Fail(TransferError::WriteError, FFolder);
    const QString name = UniqueRecordingName(FFolder, RecordingName(plate, Now()));
    const QDir dir(FFolder);
    DownloadResult r;
    r.name = name;
    r.vlmPath = dir.filePath(name + QLatin1String(kVlmExtension));
    const bool withConfig = config == Presence::Present;
    if (withConfig)
        r.cfgPath = dir.filePath(name + QLatin1String(kCfgExtension));

    QSaveFile vlm(r.vlmPath);
    if (!vlm.open(QIODevice::WriteOnly))
        return Fail(TransferError::WriteError, vlm.errorString());
    std::uint32_t vlmSize = 0;
    if (const auto e = Receive(kLogFile, vlm, kDataChunk, 0, &vlmSize); e != TransferError::None)
        return TransferFailed(e);

    // cfg is constructed even without a configuration, with an empty path, but in that case it is
    // never opened or committed.
    QSaveFile cfg(r.cfgPath);
    std::uint32_t cfgSize = 0;
    if (withConfig) {
        if (!cfg.open(QIODevice::WriteOnly))
            return Fail(TransferError::WriteError, cfg.errorString());
        if (const auto e =
                Receive(kConfigFile, cfg, kConfigChunk, FTimeouts.ConfigChunkPauseMs, &cfgSize);
            e != TransferError::None)
            return TransferFailed(e);
    }

    // Both files are committed, and match what the scanner announced, before anything is
    // deleted on the scanner.
    if (!vlm.commit())
        return Fail(TransferError::WriteError, vlm.errorString());
    if (withConfig && !cfg.commit()) {
        // The already committed log is removed when the configuration cannot be committed, so no
        // half of the pair is left.
        QFile::remove(r.vlmPath);
        return Fail(TransferError::WriteError, cfg.errorString());
    }
    // A write the disk cut short can still be committed without an error.
    const qint64 vlmStored = QFileInfo(r.vlmPath).size();
    const qint64 cfgStored = withConfig ? QFileInfo(r.cfgPath).size() : 0;
    // Example: a log announced as 4096 bytes but stored as 4000 removes both files and reports the
    // log's name with 4000 and 4096.
    if (vlmStored != vlmSize || cfgStored != cfgSize) {
        QFile::remove(r.vlmPath);
        if (withConfig)
            QFile::remove(r.cfgPath);
        const bool vlmShort = vlmStored != vlmSize;
        return Fail(TransferError::WriteError,
                    T("REC_SHORT_COPY")
                        .arg(QFileInfo(vlmShort ? r.vlmPath : r.cfgPath).fileName())
                        .arg(vlmShort ? vlmStored : cfgStored)
                        .arg(vlmShort ? vlmSize : cfgSize));
    }

    r.outcome = DownloadOutcome::Stored;
    if (withConfig)
        Inform(T("IDS_0"), Joined({T("IDS_75"), name, T("IDS_76")}), mtInformation);
    else
        Inform(T("IDS_0"), Joined({T("IDS_75"), name, T("REC_STORED_NO_CONFIG")}), mtWarning);

    // The configuration is deleted only after the log's delete has succeeded. A failed delete
    // keeps the local copies and only warns.
    bool deleted = DeleteFile(kLogFile);
    if (deleted && withConfig)
        deleted = DeleteFile(kConfigFile);
    r.scannerFilesDeleted = deleted;
    if (!deleted)
        Inform(T("IDS_0"), T("REC_DELETE_FAILED"), mtWarning);
    return r;
}
