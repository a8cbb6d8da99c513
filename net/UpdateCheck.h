#pragma once

// The update check, once per start: fetches the update information file and tells when its
// version is newer than the program's own and than the last update applied. Any failure ends
// the check without a word.

#include "net/NetTimeouts.h"

#include <QByteArray>
#include <QObject>
#include <QUrl>

#include <optional>

class BoundedFetch;
class QNetworkAccessManager;

class UpdateCheck : public QObject {
    Q_OBJECT
public:
    UpdateCheck(QNetworkAccessManager& manager, QObject* parent = nullptr);

    // controlFileUrl: ControlFileUrl() of the update server.
    void Start(const QUrl& controlFileUrl, qint64 ownVersion, qint64 lastApplied,
               const FetchBounds& bounds);
    void Abort();
    bool Running() const;

Q_SIGNALS:
    void UpdateAvailable(const QString& version);

private:
    void Finished(bool ok);

    BoundedFetch* FFetch = nullptr;
    qint64 FOwnVersion = 0;
    qint64 FLastApplied = 0;
};

// Whether the information file's text offers an update to a program of ownVersion that last
// applied lastApplied; the offered version text when it does.
std::optional<QString> OfferedVersion(const QByteArray& controlFile, qint64 ownVersion,
                                      qint64 lastApplied);
