/*
 * Applies an accepted update as a state machine driven by BoundedFetch's Finished signal. The
 * control file is fetched again and compared with the offer, then Plan lists the files whose
 * current copy differs and checks the free space on each file system. NextDownload and FileFetched
 * download one file at a time to "<target>.part", hashing and writing each chunk, then check its
 * size, SHA-256 and content. Apply renames the parts over their targets only after every file has
 * passed, syncs the folders and writes the log. Every failure goes through Fail, which aborts the
 * fetch, removes the parts and ends the run.
 */
#include "net/UpdateRun.h"

#include "data/DataRoot.h"
#include "net/BoundedFetch.h"
#include "net/StagedFileCheck.h"
#include "net/UpdateRecord.h"
#include "net/VersionNumber.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <limits>
#include <map>
#include <set>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <system_error>
#include <unistd.h>
#include <utility>

namespace {

const QString kPartSuffix = QStringLiteral(".part");

// Makes the renames inside folder survive a power cut. False when it could not.
bool SyncFolder(const QString& folder) {
    // O_DIRECTORY opens the folder itself, so fsync flushes its entries and with them the renames.
    const int fd =
        ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}

} // namespace

// Maps an errno value to a more exact kind: FolderNotMade picks the folder kind, and any other
// kind picks the file kind; e.g. (NotWritten, ENOSPC) gives FileDiskFull. An errno not in the
// table keeps the given kind and passes the system's message as its argument.
FailureReason SystemFailure(ReasonKind kind, int error) {
    using R = ReasonKind;
    struct Cause {
        int error;
        ReasonKind folder, file;
    };
    static constexpr Cause kCauses[] = {
        {ENOENT, R::FolderPathMissing, R::FilePathMissing},
        {ENOTDIR, R::FolderPathNotFolder, R::FilePathNotFolder},
        {EACCES, R::FolderNoPermission, R::FileNoPermission},
        {EPERM, R::FolderNoPermission, R::FileNoPermission},
        {EROFS, R::FolderReadOnly, R::FileReadOnly},
        {EIO, R::FolderDiskError, R::FileDiskError},
        {ENOSPC, R::FolderDiskFull, R::FileDiskFull},
    };
    const QString words = QString::fromLocal8Bit(std::generic_category().message(error));
    for (const Cause& c : kCauses)
        if (c.error == error)
            return {kind == R::FolderNotMade ? c.folder : c.file, words, {}};
    return {kind, words, {words}};
}

std::optional<qint64> FreeBytes(const QString& folder) {
    struct statvfs info {};
    if (::statvfs(QFile::encodeName(folder).constData(), &info) != 0)
        return std::nullopt;
    // f_bavail counts the blocks open to unprivileged users, in units of f_frsize; the product is
    // clamped to the qint64 maximum.
    const unsigned long long bytes = static_cast<unsigned long long>(info.f_bavail) *
                                     static_cast<unsigned long long>(info.f_frsize);
    return static_cast<qint64>(qMin<unsigned long long>(bytes, std::numeric_limits<qint64>::max()));
}

UpdatePlaces DefaultUpdatePlaces() {
    return {DataRoot(), DataFileFolders(),
            QDir(LogFolder()).filePath(QStringLiteral("WUPDATE.LOG")), UpdateRecordPath()};
}

// Removes leftover parts, and SQLite side files named after parts, in both folders; QDir::Hidden
// includes names that start with a dot.
void RemoveStaleParts(const QString& targetRoot) {
    for (const UpdateFolder folder : {UpdateFolder::Db, UpdateFolder::Adaptadores}) {
        QDir dir(QDir(targetRoot).filePath(FolderName(folder)));
        const QStringList stale = {QStringLiteral("*.part"), QStringLiteral("*.part-wal"),
                                   QStringLiteral("*.part-shm")};
        for (const QString& name : dir.entryList(stale, QDir::Files | QDir::Hidden))
            dir.remove(name);
    }
}

// Returns lowercase hex, or an empty array when the file cannot be read, which never equals a real
// hash, so that file is downloaded.
QByteArray FileSha256(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&file))
        return {};
    return hash.result().toHex();
}

UpdateRun::UpdateRun(QNetworkAccessManager& manager, const QUrl& controlUrl,
                     const QString& offeredVersion, qint64 ownVersion, const UpdatePlaces& places,
                     const NetTimeouts& timeouts, QObject* parent)
    : QObject(parent), FControlUrl(controlUrl), FOfferedVersion(offeredVersion),
      FOwnVersion(ownVersion), FPlaces(places), FTimeouts(timeouts),
      FFetch(new BoundedFetch(manager, this)) {
    connect(FFetch, &BoundedFetch::Progress, this, &UpdateRun::Progress);
}

// A run destroyed midway leaves no .part files behind.
UpdateRun::~UpdateRun() {
    FFetch->Abort();
    RemoveParts();
}

qint64 UpdateRun::Received() const {
    return FFetch->Received();
}

void UpdateRun::Start() {
    // A run starts only once, from Idle; FCurrentFile names the control file while it is fetched.
    if (FState != State::Idle)
        return;
    FState = State::Running;
    FCurrentFile = QFileInfo(FControlUrl.path()).fileName();
    // The first completion goes to ControlFetched, and ControlFetched rewires the signal to
    // FileFetched before the downloads start.
    connect(FFetch, &BoundedFetch::Finished, this, &UpdateRun::ControlFetched);
    FFetch->Get(FControlUrl, FTimeouts.check);
}

void UpdateRun::Cancel() {
    // A run that has already finished or failed is left as it is.
    if (FState != State::Idle && FState != State::Running)
        return;
    FFetch->Abort();
    RemoveParts();
    Log(QStringLiteral("cancelled"));
    End(State::Cancelled);
}

void UpdateRun::ControlFetched(bool ok) {
    if (!ok) {
        Fail(Failure::Unreachable, FControlUrl.toString(), FFetch->Error());
        return;
    }
    FailureReason why;
    const auto control = ParseControlFile(FFetch->Body(), FControlUrl, &why);
    if (!control) {
        Fail(Failure::Refused, QString(), why);
        return;
    }
    // The file is read again when the user agrees: what it names now may not be what was offered.
    if (VersionNumber(control->newVersion) != VersionNumber(FOfferedVersion)) {
        Fail(Failure::Changed, QString(),
             {ReasonKind::VersionChanged,
              QStringLiteral("version changed since the offer: offered ") +
                  ServerTextForLog(FOfferedVersion) + QStringLiteral(", now ") +
                  ServerTextForLog(control->newVersion)});
        return;
    }
    // A file that names nothing to do is not recorded: that would hide the real update of this
    // version for good.
    const bool newerProgram = !control->programVersion.isEmpty() &&
                              VersionNumber(control->programVersion).value_or(0) > FOwnVersion;
    // Example: no file= lines and a program= equal to the own version gives NothingToDo.
    if (control->entries.empty() && !newerProgram) {
        Fail(Failure::Refused, QString(),
             {ReasonKind::NothingToDo, control->programVersion.isEmpty()
                                           ? QStringLiteral("no file= and no program= line")
                                           : QStringLiteral("no file= line, and program= ") +
                                                 ServerTextForLog(control->programVersion) +
                                                 QStringLiteral(" is not newer")});
        return;
    }
    FVersion = control->newVersion;
    if (newerProgram)
        FNewerProgram = control->programVersion;
    // Plan calls Fail itself, so the run has already ended when it returns false.
    if (!Plan(*control))
        return;
    // The ControlFetched connection is removed first, so each file's completion reaches only
    // FileFetched.
    disconnect(FFetch, &BoundedFetch::Finished, this, nullptr);
    connect(FFetch, &BoundedFetch::Finished, this, &UpdateRun::FileFetched);
    NextDownload();
}

// Needs are grouped by the folder's device id, so folders on one file system share one sum; a
// folder whose stat fails is counted under device 0.
bool UpdateRun::Plan(const ControlFile& control) {
    struct Need {
        QString folder;
        qint64 bytes = 0;
    };
    std::map<dev_t, Need> needed; // by file system
    for (const ControlEntry& entry : control.entries) {
        const QString current = FirstHolding(FPlaces.readFolders, RelativePath(entry));
        const QFileInfo info(current);
        // The size is compared first, so a hash is computed only for a current copy of the right
        // size.
        if (info.isFile() && info.size() == entry.size && FileSha256(current) == entry.sha256)
            continue;
        const QString folder = QDir(FPlaces.targetRoot).filePath(FolderName(entry.folder));
        std::error_code error;
        std::filesystem::create_directories(QFile::encodeName(folder).toStdString(), error);
        if (error) {
            Fail(Failure::Replace, folder, SystemFailure(ReasonKind::FolderNotMade, error.value()));
            return false;
        }
        struct stat status {};
        const dev_t device =
            ::stat(QFile::encodeName(folder).constData(), &status) == 0 ? status.st_dev : 0;
        Need& need = needed[device];
        if (need.folder.isEmpty())
            need.folder = folder;
        // Example: files of 3000 and 5000 bytes on one device need 8000 bytes together.
        need.bytes += entry.size;
        FPending.push_back(entry);
    }
    for (const auto& [device, need] : needed) {
        // Space that cannot be known does not stop the update: a full disk fails at the write,
        // before anything is replaced.
        const auto available = FPlaces.freeBytes ? FPlaces.freeBytes(need.folder) : std::nullopt;
        if (available && *available < need.bytes) {
            // The message counts whole KiB: what is needed rounded up, what is free down.
            Fail(Failure::NoSpace, need.folder,
                 {ReasonKind::NoSpace,
                  QStringLiteral("%1 bytes needed, %2 free").arg(need.bytes).arg(*available),
                  {QString::number((need.bytes + 1023) / 1024),
                   QString::number(qMax<qint64>(0, *available) / 1024)}});
            return false;
        }
    }
    return true;
}

void UpdateRun::NextDownload() {
    // With every file already current, FPending is empty and Apply runs at once.
    if (FIndex == FPending.size()) {
        Apply();
        return;
    }
    const ControlEntry& entry = FPending[FIndex];
    const QString target = QDir(FPlaces.targetRoot).filePath(RelativePath(entry));
    // The part is recorded before it is opened, so RemoveParts deletes any part file created here
    // when Fail follows.
    FStaged.push_back({target + kPartSuffix, target, RelativePath(entry)});
    // Opened and written by the system's calls, whose error numbers name the cause.
    const int fd = ::open(QFile::encodeName(FStaged.back().part).constData(),
                          O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    // errno is saved at once, before any later call can change it.
    const int openError = errno;
    if (fd < 0) {
        Fail(Failure::Replace, RelativePath(entry),
             SystemFailure(ReasonKind::NotWritten, openError));
        return;
    }
    // FPart is closed here: taking the descriptor cannot fail.
    FPart.open(fd, QIODevice::WriteOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle);
    FWriteError = 0;
    FHash.reset();
    FCurrentFile = RelativePath(entry);
    FCurrentTotal = entry.size;
    FFetch->sink = [this](QByteArrayView chunk) {
        // The hash covers every chunk received, and FileFetched compares it with the declared
        // SHA-256; FWriteError keeps the write's cause for FileFetched.
        FHash.addData(chunk);
        // A disk that fills stores part of a chunk without an error; writing the rest then
        // fails with the system's error.
        qsizetype written = 0;
        while (written < chunk.size()) {
            const ssize_t stored = ::write(FPart.handle(), chunk.data() + written,
                                           static_cast<size_t>(chunk.size() - written));
            // A write interrupted by a signal is retried.
            if (stored < 0 && errno == EINTR)
                continue;
            if (stored <= 0) {
                // No byte stored and no error: the disk failed all the same.
                FWriteError = stored < 0 ? errno : EIO;
                return false;
            }
            written += stored;
        }
        return true;
    };
    FetchBounds bounds;
    bounds.connectMs = FTimeouts.downloadConnectMs;
    bounds.inactivityMs = FTimeouts.downloadInactivityMs;
    // The total time allows the base plus the declared size at the minimum rate: a 30000 ms base
    // and 10,000,000 bytes at 100,000 bytes a second give 130,000 ms; qMax guards against a zero
    // rate.
    const qint64 total = FTimeouts.downloadBaseMs +
                         entry.size * 1000 / qMax<qint64>(1, FTimeouts.downloadMinBytesPerSecond);
    bounds.totalMs = static_cast<int>(qMin<qint64>(total, std::numeric_limits<int>::max()));
    // The byte cap equals the declared size of the entry.
    bounds.capBytes = entry.size;
    bounds.windowMs = FTimeouts.downloadWindowMs;
    bounds.windowMinBytes = FTimeouts.downloadWindowMinBytes;
    FFetch->Get(entry.source, bounds);
    Q_EMIT Progress();
}

void UpdateRun::FileFetched(bool ok) {
    const ControlEntry& entry = FPending[FIndex];
    const QString relative = RelativePath(entry);
    const QString part = FStaged.back().part;
    // Synced while still open; a failed sync ends the update before anything is renamed.
    int syncError = 0;
    // The sync runs only after a clean download and write, and its error is reported only after
    // every check has passed.
    if (ok && FWriteError == 0 && ::fsync(FPart.handle()) != 0)
        syncError = errno;
    FPart.close();
    // A write that failed (a full disk) fails the download too: its cause comes first.
    if (FWriteError != 0) {
        Fail(Failure::Replace, relative, SystemFailure(ReasonKind::NotWritten, FWriteError));
        return;
    }
    if (!ok) {
        Fail(Failure::Download, relative, FFetch->Error());
        return;
    }
    // The size is read from the part on disk, so it counts what was actually stored.
    const qint64 size = QFileInfo(part).size();
    if (size != entry.size) {
        Fail(Failure::Check, relative,
             {ReasonKind::SizeMismatch,
              QStringLiteral("%1 bytes, not the %2 declared").arg(size).arg(entry.size),
              {QString::number(size), QString::number(entry.size)}});
        return;
    }
    if (FHash.result().toHex() != entry.sha256) {
        Fail(Failure::Check, relative,
             {ReasonKind::HashMismatch, QStringLiteral("SHA-256 does not match")});
        return;
    }
    FailureReason why;
    // A file for the Db folder is checked as a catalogue, and a file for any other folder as a
    // picture.
    const bool usable = entry.folder == UpdateFolder::Db ? CatalogueFileUsable(part, &why)
                                                         : PictureFileUsable(part, &why);
    if (!usable) {
        Fail(Failure::Check, relative, why);
        return;
    }
    if (syncError != 0) {
        Fail(Failure::Replace, relative, SystemFailure(ReasonKind::NotWritten, syncError));
        return;
    }
    ++FIndex;
    NextDownload();
}

void UpdateRun::Apply() {
    // Parts are renamed in order, and the first failed rename stops the loop; renamed counts those
    // already in place.
    std::size_t renamed = 0;
    std::error_code error;
    for (; renamed < FStaged.size(); ++renamed) {
        const Staged& staged = FStaged[renamed];
        std::filesystem::rename(QFile::encodeName(staged.part).toStdString(),
                                QFile::encodeName(staged.target).toStdString(), error);
        if (error)
            break;
        FReplacedFiles << staged.relative;
    }
    // Synced before the log records the replacements.
    std::set<QString> folders;
    for (std::size_t i = 0; i < renamed; ++i)
        folders.insert(QFileInfo(FStaged[i].target).absolutePath());
    for (const QString& folder : folders)
        if (!SyncFolder(folder))
            Log(QStringLiteral("folder not synced: ") + folder);
    for (std::size_t i = 0; i < renamed; ++i)
        Log(FStaged[i].relative + QLatin1Char(' ') + FVersion);
    if (renamed < FStaged.size()) {
        const QString relative = FStaged[renamed].relative;
        for (std::size_t i = renamed; i < FStaged.size(); ++i)
            FNotReplacedFiles << FStaged[i].relative;
        Log(QStringLiteral("replaced: ") + FReplacedFiles.join(QStringLiteral(", ")) +
            QStringLiteral("; not replaced: ") + FNotReplacedFiles.join(QStringLiteral(", ")));
        // Files already renamed stay: each of them passed every check.
        FStaged.erase(FStaged.begin(), FStaged.begin() + static_cast<std::ptrdiff_t>(renamed));
        // error still holds the code of the rename that failed.
        Fail(Failure::Replace, relative, SystemFailure(ReasonKind::NotWritten, error.value()));
        return;
    }
    FStaged.clear();
    // The version is recorded only when no newer program is named, so the offer ends only once the
    // update is fully applied.
    if (FNewerProgram.isEmpty()) {
        if (!WriteUpdateRecord(FVersion, FPlaces.recordFile))
            qWarning("The applied update's version could not be recorded");
        Log(QStringLiteral("done ") + FVersion);
    } else {
        // Not recorded: the update is offered again at each start until the program is
        // installed.
        const QString program = QStringLiteral("program ") + FNewerProgram +
                                QStringLiteral(" is newer, left to the package manager");
        Log(FReplacedFiles.isEmpty()
                ? QStringLiteral("nothing applied: ") + program
                : QStringLiteral("done ") + FVersion + QStringLiteral("; ") + program);
    }
    End(State::Finished);
}

void UpdateRun::Fail(Failure failure, QString detail, FailureReason reason) {
    FFetch->Abort();
    RemoveParts();
    FFailure = failure;
    FDetail = detail;
    FReason = std::move(reason);
    // The log line reads "failed: <detail>: <reason detail>", or "failed: <reason detail>" when
    // detail is empty.
    Log(QStringLiteral("failed: ") +
        (detail.isEmpty() ? QString() : detail + QStringLiteral(": ")) + FReason.detail);
    End(State::Failed);
}

void UpdateRun::End(State state) {
    // The state is set before Ended is emitted, so slots already see the final state.
    FState = state;
    Q_EMIT Ended();
}

void UpdateRun::RemoveParts() {
    // The part is closed before the staged parts are deleted.
    if (FPart.isOpen())
        FPart.close();
    for (const Staged& staged : FStaged)
        QFile::remove(staged.part);
    FStaged.clear();
}

void UpdateRun::Log(const QString& text) const {
    AppendUpdateLog(FPlaces.logFile, text);
}
