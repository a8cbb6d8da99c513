#pragma once

// Brings a finished recording home: checks which of the scanner's files are there, asks for the
// plate, copies "LOGFILE.LOG" and "DIAGFILE.LOG" into NAME.VLM and NAME.CFG in the recordings
// folder and only then deletes them on the scanner. A transfer that fails, stalls or is
// cancelled leaves the scanner's files in place and no partial file on disk, and the port held
// until the scanner has stopped sending the rest of the file (LineSettle.h).

#include "recorder/io/RecorderTimeouts.h"

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <functional>

class QSaveFile;
class TFrame;
class TSerial;
class TransferProgress;

enum class DownloadOutcome {
    Busy,             // another download is running
    NothingOnScanner, // neither file
    ConfigKept,       // only the configuration, and the user kept it
    ConfigDeleted,    // only the configuration, deleted on request
    Stored,           // the recording is stored (and deleted on the scanner when confirmed)
    Failed,           // nothing stored, nothing deleted
};

struct DownloadResult {
    DownloadOutcome outcome = DownloadOutcome::Failed;
    QString name;    // the recording's name, without extension
    QString vlmPath; // the stored files
    QString cfgPath; // empty when the scanner held no configuration
    bool scannerFilesDeleted = false;
    QString reason; // why it failed, as told to the user
};

class RecordingDownload {
public:
    RecordingDownload(TSerial& serial, TFrame& frame, TransferProgress& progress, QString folder,
                      RecorderTimeouts timeouts = {});

    // The download as a whole; its messages go through the dialog presenter.
    DownloadResult LeVLM();

    // The local time that names the recording; tests replace it.
    std::function<QDateTime()> Now = [] { return QDateTime::currentDateTime(); };

    // True while a download runs anywhere in the program (not while the line settles after one:
    // LineSettling tells that).
    static bool Running();

    // The program is ending: a download under way stops at once, as its Cancel button stops it
    // but without a word, and none starts any more. The scanner keeps its files.
    static void CancelForShutdown();
    // The shut-down that CancelForShutdown announced is over (its termination request is gone):
    // downloads may run again.
    static void ShutdownOver();

private:
    enum class Presence { Absent, Present, Unknown };
    enum class TransferError {
        None,
        NoAnswer,
        Stalled,
        TooSlow,
        Cancelled,
        Disconnected,
        WriteError
    };

    // The user cancelled the transfer, or the program is ending.
    bool Cancelled() const;
    Presence FilePresence(const char* fileName);
    // Why an answer did not come: the scanner was silent, or the port closed.
    TransferError LinkError() const;
    bool DeleteFile(const char* fileName);
    TransferError Receive(const char* fileName, QSaveFile& out, int chunk, int pauseMs,
                          std::uint32_t* announced);
    static QString Why(TransferError error, const QString& detail = {});
    DownloadResult Fail(TransferError error, const QString& detail = {});
    // The scanner's files could not be looked at: nothing is known about a recording.
    DownloadResult FilesUnchecked(TransferError error);
    // A transfer ended early: the line is left to settle, the cause told.
    DownloadResult TransferFailed(TransferError error);
    DownloadResult OnlyConfiguration();

    TSerial& FSerial;
    TFrame& FFrame;
    TransferProgress& FProgress;
    const QString FFolder;
    const RecorderTimeouts FTimeouts;
    // Bytes of the file under transfer the scanner has yet to send; -1 before its size came.
    long long FUnsent = 0;
    // Why the last write into a copy failed.
    QString FWriteCause;
};
