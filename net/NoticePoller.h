#pragma once

// Asks the notice server for a notice for this scanner: the first request one interval after
// Start, each next one an interval after the start of the one before, never two at once. A
// failure of any kind is dropped and the rhythm goes on.

#include "net/NetTimeouts.h"

#include <QObject>
#include <QTimer>
#include <QUrl>

#include <functional>

class BoundedFetch;
class QNetworkAccessManager;

class NoticePoller : public QObject {
    Q_OBJECT
public:
    // serial: the scanner serial number from the settings, read at each request.
    NoticePoller(QNetworkAccessManager& manager, const QUrl& server, std::function<qint64()> serial,
                 QObject* parent = nullptr);

    NetTimeouts Timeouts;

    void Start();
    // Stops the rhythm and aborts a request under way.
    void Stop();
    bool RequestRunning() const;

Q_SIGNALS:
    // A notice other than "no notice": the server's text as it came.
    void Notice(const QString& text);

private:
    void Tick();
    void Request();
    void Finished(bool ok);

    const QUrl FServer;
    std::function<qint64()> FSerial;
    BoundedFetch* FFetch = nullptr;
    QTimer FInterval;
    bool FDue = false;
};

// The notice request for a serial number on server.
QUrl NoticeRequestUrl(const QUrl& server, qint64 serial);
