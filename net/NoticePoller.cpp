/*
 * Asks the notice server for a notice on a single-shot timer, through one BoundedFetch. The timer
 * is restarted at each request's start, so requests are spaced from start to start. A tick that
 * finds a request still running sets FDue, and Finished then starts the deferred request at once.
 * A successful answer whose text is not kNoMessage is emitted as Notice; failures emit nothing.
 */
#include "net/NoticePoller.h"

#include "net/BoundedFetch.h"
#include "net/NoticeText.h"
#include "net/ServerAddresses.h"

QUrl NoticeRequestUrl(const QUrl& server, qint64 serial) {
    const QString path = QStringLiteral("/MessagingServer/MorvenakMessagingServer_ISAPI.dll/"
                                        "datasnap/rest/TServerMethods1/GetMessageEx/0/2/") +
                         QString::fromLatin1(QUrl::toPercentEncoding(QString::number(serial)));
    return ServerPath(server, path);
}

NoticePoller::NoticePoller(QNetworkAccessManager& manager, const QUrl& server,
                           std::function<qint64()> serial, QObject* parent)
    : QObject(parent), FServer(server), FSerial(std::move(serial)),
      FFetch(new BoundedFetch(manager, this)) {
    FInterval.setSingleShot(true);
    connect(&FInterval, &QTimer::timeout, this, &NoticePoller::Tick);
    connect(FFetch, &BoundedFetch::Finished, this, &NoticePoller::Finished);
}

void NoticePoller::Start() {
    FDue = false;
    FInterval.start(Timeouts.noticeIntervalMs);
}

void NoticePoller::Stop() {
    FInterval.stop();
    FDue = false;
    FFetch->Abort();
}

bool NoticePoller::RequestRunning() const {
    return FFetch->Running();
}

void NoticePoller::Tick() {
    // A request still under way: the next one starts when it ends.
    if (FFetch->Running()) {
        FDue = true;
        return;
    }
    Request();
}

void NoticePoller::Request() {
    FDue = false;
    // Restarted before Get, so the next tick counts from this request's start.
    FInterval.start(Timeouts.noticeIntervalMs);
    // Without a serial function, 0 is sent.
    FFetch->Get(NoticeRequestUrl(FServer, FSerial ? FSerial() : 0), Timeouts.notice);
}

void NoticePoller::Finished(bool ok) {
    // The text is taken before Request, since Get clears the body of the previous answer.
    const auto text = ok ? NoticeReplyText(FFetch->Body()) : std::nullopt;
    if (FDue)
        Request();
    if (text && *text != QLatin1String(kNoMessage))
        Q_EMIT Notice(*text);
}
