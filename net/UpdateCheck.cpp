/*
 * Runs the update check: Start stores the program's own version and the last applied one, then
 * fetches the control file through BoundedFetch. Its Finished signal reaches Finished, which asks
 * OfferedVersion and emits UpdateAvailable only for a newer version; a failed fetch emits nothing.
 */
#include "net/UpdateCheck.h"

#include "net/BoundedFetch.h"
#include "net/VersionNumber.h"

UpdateCheck::UpdateCheck(QNetworkAccessManager& manager, QObject* parent)
    : QObject(parent), FFetch(new BoundedFetch(manager, this)) {
    connect(FFetch, &BoundedFetch::Finished, this, &UpdateCheck::Finished);
}

void UpdateCheck::Start(const QUrl& controlFileUrl, qint64 ownVersion, qint64 lastApplied,
                        const FetchBounds& bounds) {
    FOwnVersion = ownVersion;
    FLastApplied = lastApplied;
    FFetch->Get(controlFileUrl, bounds);
}

void UpdateCheck::Abort() {
    FFetch->Abort();
}

bool UpdateCheck::Running() const {
    return FFetch->Running();
}

void UpdateCheck::Finished(bool ok) {
    if (!ok)
        return;
    if (const auto version = OfferedVersion(FFetch->Body(), FOwnVersion, FLastApplied))
        Q_EMIT UpdateAvailable(*version);
}

std::optional<QString> OfferedVersion(const QByteArray& controlFile, qint64 ownVersion,
                                      qint64 lastApplied) {
    const auto text = NewVersionText(controlFile);
    if (!text)
        return std::nullopt;
    const auto number = VersionNumber(*text);
    // The offer must be newer than both: with an own version of 120 and 130 last applied, an offer
    // of 125 is ignored, and a number that does not parse is ignored as well.
    if (!number || *number <= ownVersion || *number <= lastApplied)
        return std::nullopt;
    return text->trimmed();
}
