#pragma once

// The update wizard's work, without widgets. Fetches the update information file again, refuses
// the whole update when it names another version than the one offered, names nothing to do or
// has any bad file line, skips files that already match, downloads the rest next to their
// targets as "<name>.part" while hashing, checks size, SHA-256 and content, and only when every
// file passed renames each over its target. A failure or Cancel removes the partial files and
// replaces nothing; only a rename that fails after others succeeded leaves those in place, and
// says which. Each failure is logged with its reason. Nothing downloaded is ever run.

#include "net/ControlFile.h"
#include "net/FailureReason.h"
#include "net/NetTimeouts.h"
#include "net/UpdateLog.h"

#include <QCryptographicHash>
#include <QFile>
#include <QObject>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <optional>
#include <vector>

class BoundedFetch;
class QNetworkAccessManager;

// The bytes free for an unprivileged user on the file system that holds folder; nullopt when the
// file system cannot tell. Asks the file system itself, so it needs no mount table.
std::optional<qint64> FreeBytes(const QString& folder);

// Why a folder could not be made (kind FolderNotMade) or a file not written (NotWritten) for the
// system's error number: a common cause has a kind of its own, any other keeps kind with the
// system's words as its value. The detail is the system's words.
FailureReason SystemFailure(ReasonKind kind, int error);

struct UpdatePlaces {
    QString targetRoot;      // where updated files go: the data folder
    QStringList readFolders; // where the program reads them, in order
    QString logFile;
    QString recordFile;
    std::function<std::optional<qint64>(const QString& folder)> freeBytes = &FreeBytes;
};
// DataRoot(), DataFileFolders(), log/WUPDATE.LOG, UpdateRecordPath().
UpdatePlaces DefaultUpdatePlaces();

// Removes the "*.part" files a run that ended abruptly left in db/ and adaptadores/ below root,
// with the side files SQLite may have made beside them.
void RemoveStaleParts(const QString& targetRoot);

class UpdateRun : public QObject {
    Q_OBJECT
public:
    enum class State { Idle, Running, Finished, Failed, Cancelled };
    // Changed: the information file names another version than the one offered.
    enum class Failure { None, Unreachable, Refused, Changed, NoSpace, Download, Check, Replace };

    // offeredVersion: the one the update check offered; the run applies that version only.
    UpdateRun(QNetworkAccessManager& manager, const QUrl& controlUrl, const QString& offeredVersion,
              qint64 ownVersion, const UpdatePlaces& places, const NetTimeouts& timeouts,
              QObject* parent = nullptr);
    // A run under way stops; its partial files are removed.
    ~UpdateRun() override;

    // Does nothing after Cancel.
    void Start();
    // Also before Start: the run then never begins.
    void Cancel();

    State state() const { return FState; }
    Failure failure() const { return FFailure; }
    // The file, folder or address concerned; empty when the information file was refused.
    QString Detail() const { return FDetail; }
    // Why it failed.
    const FailureReason& Reason() const { return FReason; }
    int Replaced() const { return static_cast<int>(FReplacedFiles.size()); }
    // After a failed rename: the files replaced before it, and those left as they were.
    QStringList ReplacedFiles() const { return FReplacedFiles; }
    QStringList NotReplacedFiles() const { return FNotReplacedFiles; }
    // A program version the information file names and that is newer than the running one.
    QString NewerProgram() const { return FNewerProgram; }
    // The file being downloaded and its progress.
    QString CurrentFile() const { return FCurrentFile; }
    qint64 Received() const;
    qint64 Total() const { return FCurrentTotal; }

Q_SIGNALS:
    void Progress();
    void Ended();

private:
    struct Staged {
        QString part;
        QString target;
        QString relative;
    };
    void ControlFetched(bool ok);
    bool Plan(const ControlFile& control);
    void NextDownload();
    void FileFetched(bool ok);
    void Apply();
    // By value: detail may name an entry of FStaged, which this empties; reason may be the
    // fetch's own.
    void Fail(Failure failure, QString detail, FailureReason reason);
    void End(State state);
    void RemoveParts();
    void Log(const QString& text) const;

    const QUrl FControlUrl;
    const QString FOfferedVersion;
    const qint64 FOwnVersion;
    const UpdatePlaces FPlaces;
    const NetTimeouts FTimeouts;
    BoundedFetch* FFetch = nullptr;
    State FState = State::Idle;
    Failure FFailure = Failure::None;
    QString FDetail;
    FailureReason FReason;
    QString FVersion;
    QString FNewerProgram;
    std::vector<ControlEntry> FPending;
    std::size_t FIndex = 0;
    std::vector<Staged> FStaged;
    QFile FPart;
    int FWriteError = 0; // the system's error number of a failed write to FPart
    QCryptographicHash FHash{QCryptographicHash::Sha256};
    QString FCurrentFile;
    qint64 FCurrentTotal = 0;
    QStringList FReplacedFiles;
    QStringList FNotReplacedFiles;
};

// The SHA-256 of a file in lower-case hex; empty when it cannot be read.
QByteArray FileSha256(const QString& path);
