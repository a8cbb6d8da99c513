#pragma once

// One GET with every wait bounded: connect, inactivity, the whole request and the size of the
// answer. Redirects stay on the same origin. Anything but a complete 2xx answer within the
// bounds is a failure; nothing is ever reported to the user from here.

#include "net/FailureReason.h"
#include "net/NetTimeouts.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QUrl>

#include <functional>

class QNetworkAccessManager;
class QNetworkReply;

class BoundedFetch : public QObject {
    Q_OBJECT
public:
    explicit BoundedFetch(QNetworkAccessManager& manager, QObject* parent = nullptr);
    // Aborts a request under way, without Finished.
    ~BoundedFetch() override;

    // When set, the answer's bytes go here as they arrive instead of into Body(); returning
    // false fails the request.
    std::function<bool(QByteArrayView chunk)> sink;

    // Starts the request; a request under way is aborted first.
    void Get(const QUrl& url, const FetchBounds& bounds);
    // Ends the request under way at once, without Finished.
    void Abort();
    bool Running() const { return !FReply.isNull(); }

    QByteArray Body() const { return FBody; }
    qint64 Received() const { return FReceived; }
    // Why the last request failed.
    const FailureReason& Error() const { return FError; }

Q_SIGNALS:
    // Once per Get unless aborted. A receiver must not delete this object inside the signal.
    void Finished(bool ok);
    void Progress(qint64 received);

private:
    void MetaData();
    void Read();
    void Done();
    void WindowEnded();
    void Fail(const FailureReason& why);
    void End(bool ok);

    QNetworkAccessManager& FManager;
    QPointer<QNetworkReply> FReply;
    FetchBounds FBounds;
    QTimer FConnect;
    QTimer FDeadline;
    QTimer FWindow;
    qint64 FWindowStart = 0;
    QByteArray FBody;
    qint64 FReceived = 0;
    FailureReason FError;
};
