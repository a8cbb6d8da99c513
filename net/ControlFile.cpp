/*
 * Turns the update information text into a ControlFile and refuses the whole file at the first bad
 * line. ParseControlFile requires an accepted newversion, then walks the lines: it takes an
 * optional program= value and hands each file= line to ParseEntry. ParseEntry checks the target
 * folder and name, the size against a per-folder limit, the hash format, and that the source
 * resolves to the information file's own origin. Duplicate targets are caught by their
 * RelativePath. Every refusal leaves a FailureReason in *why, or in a local that is thrown away
 * when why is null.
 */
#include "net/ControlFile.h"

#include "data/DataRoot.h"
#include "net/ServerAddresses.h"
#include "net/UpdateLog.h"
#include "net/VersionNumber.h"

#include <QRegularExpression>

#include <set>

namespace {

// why is never null here: ParseControlFile always passes its own reason.
std::optional<ControlEntry> ParseEntry(const QString& line, const QUrl& controlUrl,
                                       FailureReason* why) {
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    static const QRegularExpression hex(QStringLiteral("^[0-9a-fA-F]{64}$"));
    // Runs of whitespace separate fields, so a line must have exactly four, and a name or source
    // cannot contain spaces.
    const QStringList fields = line.split(blanks, Qt::SkipEmptyParts);
    if (fields.size() != 4) {
        *why = {ReasonKind::LineIncomplete,
                QStringLiteral("a file line needs target, size, hash and source")};
        return std::nullopt;
    }
    ControlEntry entry;
    const QString& target = fields[0];
    const QString db = QStringLiteral("{db}");
    const QString pictures = QStringLiteral("{adaptadores}");
    // The prefix selects the folder and the rest is the name: "{adaptadores}obd.png" gives
    // Adaptadores and "obd.png".
    if (target.startsWith(db)) {
        entry.folder = UpdateFolder::Db;
        entry.name = target.mid(db.size());
    } else if (target.startsWith(pictures)) {
        entry.folder = UpdateFolder::Adaptadores;
        entry.name = target.mid(pictures.size());
    } else {
        *why = {ReasonKind::UnknownFolder,
                QStringLiteral("unknown target ") + ServerTextForLog(target)};
        return std::nullopt;
    }
    // Only files whose content can be checked before they replace anything.
    const bool known = entry.folder == UpdateFolder::Db
                           ? entry.name == QLatin1String(kCatalogueFileName)
                           : entry.name.endsWith(QLatin1String(".png"), Qt::CaseInsensitive);
    // A name with nothing before its extension, or a hidden one, would be a file nobody reads.
    const bool visible = !entry.name.startsWith(QLatin1Char('.'));
    if (!IsBareFileName(entry.name) || !known || !visible) {
        *why = {ReasonKind::TargetNotAllowed,
                QStringLiteral("target not allowed: ") + ServerTextForLog(target)};
        return std::nullopt;
    }
    bool sized = false;
    // A non-number leaves sized false; 0 and negatives are refused too.
    entry.size = fields[1].toLongLong(&sized);
    const qint64 limit =
        entry.folder == UpdateFolder::Adaptadores ? kMaxPictureSize : kMaxUpdateFileSize;
    // The target is a bare name by now: the message can show it.
    const QString file = RelativePath(entry);
    if (!sized || entry.size < 1) {
        *why = {ReasonKind::BadSize,
                QStringLiteral("bad size for ") + ServerTextForLog(target),
                {file}};
        return std::nullopt;
    }
    // The value shown in the message is in MiB: the 16777216-byte picture limit shows as 16.
    if (entry.size > limit) {
        *why = {ReasonKind::SizeOverLimit,
                QStringLiteral("%1: %2 bytes declared, more than the %3 allowed")
                    .arg(file)
                    .arg(entry.size)
                    .arg(limit),
                {file, QString::number(entry.size), QString::number(limit / (1024 * 1024))}};
        return std::nullopt;
    }
    // Exactly 64 hex digits, stored lower-case as ControlEntry requires.
    if (!hex.match(fields[2]).hasMatch()) {
        *why = {ReasonKind::BadHash, QStringLiteral("bad SHA-256 for ") + ServerTextForLog(target)};
        return std::nullopt;
    }
    entry.sha256 = fields[2].toLower().toLatin1();
    const QUrl source(fields[3], QUrl::StrictMode);
    // A relative source resolves against the information file: "adaptadores/obd.png" next to
    // ".../Motrix3/vlm.inf" becomes ".../Motrix3/adaptadores/obd.png". An absolute source on
    // another host fails SameOrigin.
    entry.source = controlUrl.resolved(source);
    if (!source.isValid() || !SameOrigin(entry.source, controlUrl) ||
        !entry.source.userInfo().isEmpty()) {
        *why = {ReasonKind::ForeignSource,
                QStringLiteral("source not on the update server: ") + ServerTextForLog(fields[3])};
        return std::nullopt;
    }
    return entry;
}

} // namespace

std::optional<ControlFile> ParseControlFile(const QByteArray& text, const QUrl& controlUrl,
                                            FailureReason* why) {
    FailureReason ignored;
    // Lets callers pass null and still write reasons unconditionally below.
    FailureReason& reason = why != nullptr ? *why : ignored;
    ControlFile file;
    const auto newVersion = NewVersionText(text);
    // The newversion text must exist and be accepted by VersionNumber; it is stored trimmed.
    if (!newVersion || !VersionNumber(*newVersion)) {
        reason = {ReasonKind::NoVersion, QStringLiteral("no valid newversion")};
        return std::nullopt;
    }
    file.newVersion = newVersion->trimmed();
    // QString ordering is case-sensitive, so "obd.png" and "OBD.png" count as different targets.
    std::set<QString> targets;
    const QString program = QStringLiteral("program=");
    const QString fileKey = QStringLiteral("file=");
    // Lines end in CR, LF or CR LF.
    static const QRegularExpression lineEnd(QStringLiteral("\r\n|\r|\n"));
    for (const QString& raw : QString::fromUtf8(text).split(lineEnd)) {
        // Trimming ignores indentation; lines with neither key, the newversion line included, are
        // skipped.
        const QString line = raw.trimmed();
        if (line.startsWith(program)) {
            // A later program= line replaces an earlier one, and each one must be accepted by
            // VersionNumber.
            file.programVersion = line.mid(program.size()).trimmed();
            if (!VersionNumber(file.programVersion)) {
                reason = {ReasonKind::BadProgramVersion, QStringLiteral("bad program version")};
                return std::nullopt;
            }
        } else if (line.startsWith(fileKey)) {
            auto entry = ParseEntry(line.mid(fileKey.size()), controlUrl, &reason);
            if (!entry)
                return std::nullopt;
            if (!targets.insert(RelativePath(*entry)).second) {
                reason = {ReasonKind::NamedTwice,
                          QStringLiteral("target named twice: ") + RelativePath(*entry)};
                return std::nullopt;
            }
            file.entries.push_back(std::move(*entry));
        }
    }
    return file;
}

QString FolderName(UpdateFolder folder) {
    // Any folder other than Db maps to "adaptadores".
    return folder == UpdateFolder::Db ? QStringLiteral("db") : QStringLiteral("adaptadores");
}

QString RelativePath(const ControlEntry& entry) {
    return FolderName(entry.folder) + QLatin1Char('/') + entry.name;
}
