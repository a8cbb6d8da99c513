/*
 * Runs one GET through the given network manager and ends it within the bounds of FetchBounds, by
 * one path for every outcome. Get resets the shared state, starts the reply and arms the timers:
 * the connect timer from the socket's start of connecting until the request is sent, the overall
 * deadline, and an optional repeating throughput window. Inactivity is left to the library's
 * transfer timeout. MetaData and Read can fail a request while it runs, and Done sorts out how it
 * finished. Every failure goes through Fail into End, which calls Abort and then emits Finished. A
 * null FReply means no request is under way, so late signals and second failures do nothing.
 */
#include "net/BoundedFetch.h"

#include "net/UpdateLog.h"

#include <QMetaEnum>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace {

// Used both for the library's own closed-connection error and for Done's short-body check, so both
// ConnectionClosed reasons start with the same words.
const QString kClosedEarly =
    QStringLiteral("connection closed by the server before the whole answer came");

// True when the answer's body comes compressed: its length then says nothing of the bytes
// received.
bool Encoded(const QNetworkReply& reply) {
    const QByteArray encoding = reply.rawHeader("Content-Encoding").trimmed();
    // A missing header or "identity" in any case means not encoded; "gzip" means encoded.
    return !encoding.isEmpty() && encoding.compare("identity", Qt::CaseInsensitive) != 0;
}

bool IsSuccess(const QNetworkReply& reply) {
    // With no HTTP status yet, the attribute converts to 0, which is not a success.
    const int status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    return status >= 200 && status < 300;
}

// The status goes into values as text for the translated message; detail stays English for the
// log.
FailureReason StatusFailure(int status) {
    return {ReasonKind::HttpStatus,
            QStringLiteral("HTTP status %1").arg(status),
            {QString::number(status)}};
}

// The network library's error in the program's words, with the name of its code: its own words
// are in the language of the program's installed translations, and the log is English.
FailureReason NetworkFailure(const QNetworkReply& reply) {
    // Read only for the NotUnpacked message below.
    const QByteArray encoding = reply.rawHeader("Content-Encoding").trimmed();
    ReasonKind kind = ReasonKind::NetworkError;
    QString what;
    switch (reply.error()) {
    case QNetworkReply::ConnectionRefusedError:
        kind = ReasonKind::ConnectionRefused;
        what = QStringLiteral("connection refused");
        break;
    case QNetworkReply::HostNotFoundError:
        kind = ReasonKind::HostNotFound;
        what = QStringLiteral("server not found");
        break;
    case QNetworkReply::RemoteHostClosedError:
        kind = ReasonKind::ConnectionClosed;
        what = kClosedEarly;
        break;
    case QNetworkReply::SslHandshakeFailedError:
        kind = ReasonKind::SecureConnection;
        what = QStringLiteral("secure connection failed");
        break;
    // This error with a content encoding means the body could not be unpacked; without one, the
    // case falls to the generic message and keeps the NetworkError kind.
    case QNetworkReply::UnknownContentError:
        if (Encoded(reply)) {
            kind = ReasonKind::NotUnpacked;
            what = QStringLiteral("the answer's content, encoded as %1, could not be unpacked")
                       .arg(QString::fromLatin1(encoding));
            break;
        }
        [[fallthrough]];
    default:
        what = QStringLiteral("network error");
        break;
    }
    // The enum's key name is appended, for example "server not found (HostNotFoundError)". When no
    // key exists, the numeric code is used instead.
    const char* code = QMetaEnum::fromType<QNetworkReply::NetworkError>().valueToKey(reply.error());
    what += QStringLiteral(" (") +
            (code != nullptr ? QString::fromLatin1(code) : QString::number(reply.error())) +
            QLatin1Char(')');
    return {kind, ServerTextForLog(what), {}};
}

} // namespace

BoundedFetch::BoundedFetch(QNetworkAccessManager& manager, QObject* parent)
    : QObject(parent), FManager(manager) {
    // Both are single-shot, while FWindow is left repeating so that WindowEnded runs once per
    // window for as long as the request lasts.
    FConnect.setSingleShot(true);
    FDeadline.setSingleShot(true);
    // The messages read FBounds when the timer fires, so they show the bounds of the request under
    // way.
    connect(&FConnect, &QTimer::timeout, this, [this] {
        Fail({ReasonKind::NoConnection,
              QStringLiteral("no connection within %1 ms").arg(FBounds.connectMs),
              {QString::number(FBounds.connectMs)}});
    });
    connect(&FDeadline, &QTimer::timeout, this, [this] {
        Fail({ReasonKind::NotComplete,
              QStringLiteral("answer not complete within %1 ms").arg(FBounds.totalMs),
              {QString::number(FBounds.totalMs)}});
    });
    connect(&FWindow, &QTimer::timeout, this, &BoundedFetch::WindowEnded);
}

BoundedFetch::~BoundedFetch() {
    Abort();
}

// Abort comes first so the previous reply's signals and timers cannot touch the state reset below.
void BoundedFetch::Get(const QUrl& url, const FetchBounds& bounds) {
    Abort();
    FBounds = bounds;
    FBody.clear();
    FReceived = 0;
    FError = {};
    QNetworkRequest request(url);
    // Redirects off the original origin are not followed; MetaData ignores the 3xx answers that
    // are.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::SameOriginRedirectPolicy);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                         QNetworkRequest::AlwaysNetwork);
    // When this fires, the library cancels the reply with OperationCanceledError, which Done
    // reports as NoBytes.
    request.setTransferTimeout(bounds.inactivityMs);
    // FReply is a QPointer, so it becomes null if the reply is destroyed elsewhere, and every
    // handler checks it.
    FReply = FManager.get(request);
    QNetworkReply* reply = FReply.data();
    // The connect bound counts from the socket's start of connecting, not from Get; requestSent
    // stops it.
    connect(reply, &QNetworkReply::socketStartedConnecting, this,
            [this] { FConnect.start(FBounds.connectMs); });
    connect(reply, &QNetworkReply::requestSent, &FConnect, &QTimer::stop);
    connect(reply, &QNetworkReply::metaDataChanged, this, &BoundedFetch::MetaData);
    connect(reply, &QNetworkReply::readyRead, this, &BoundedFetch::Read);
    connect(reply, &QNetworkReply::finished, this, &BoundedFetch::Done);
    // The deadline counts from Get and covers everything, including time before connecting.
    FDeadline.start(bounds.totalMs);
    // Each window measures bytes since this baseline; a windowMs of 0 leaves the window timer off.
    FWindowStart = 0;
    if (bounds.windowMs > 0)
        FWindow.start(bounds.windowMs);
}

// Timers stop first so no timeout fires for a request that has ended.
void BoundedFetch::Abort() {
    FConnect.stop();
    FDeadline.stop();
    FWindow.stop();
    if (FReply.isNull())
        return;
    QNetworkReply* reply = FReply.data();
    // FReply is cleared and the reply disconnected before abort(), so the finished signal that
    // abort() may emit never reaches Done.
    FReply.clear();
    reply->disconnect(this);
    if (!reply->isFinished())
        reply->abort();
    // deleteLater, because Abort can run inside one of this reply's own signals (Read or Done,
    // then Fail, End, Abort).
    reply->deleteLater();
}

void BoundedFetch::MetaData() {
    if (FReply.isNull())
        return;
    // The manager follows redirects on the same server; only the final answer's status counts.
    const int status = FReply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Intermediate redirect answers raise this signal too; only a final answer is judged.
    if (status >= 300 && status < 400)
        return;
    if (!IsSuccess(*FReply)) {
        Fail(StatusFailure(status));
        return;
    }
    const QVariant length = FReply->header(QNetworkRequest::ContentLengthHeader);
    // Fails before any body arrives when the announced length is too large: a cap of 65536 with a
    // Content-Length of 100000 gives AnnouncedTooLarge. Without the header, only Read's count
    // applies.
    if (length.isValid() && length.toLongLong() > FBounds.capBytes)
        Fail({ReasonKind::AnnouncedTooLarge,
              QStringLiteral("%1 bytes announced, more than %2")
                  .arg(length.toLongLong())
                  .arg(FBounds.capBytes),
              {QString::number(length.toLongLong()), QString::number(FBounds.capBytes)}});
}

void BoundedFetch::Read() {
    if (FReply.isNull())
        return;
    const QByteArray chunk = FReply->readAll();
    // The count is checked before the chunk is stored, so bytes past the cap never reach sink or
    // FBody. With a cap of 1024 and 1000 already received, a 100-byte chunk makes 1100 and fails.
    FReceived += chunk.size();
    if (FReceived > FBounds.capBytes) {
        Fail({ReasonKind::ReceivedTooLarge,
              QStringLiteral("more than %1 bytes received").arg(FBounds.capBytes),
              {QString::number(FBounds.capBytes)}});
        return;
    }
    if (sink) {
        if (!sink(chunk)) {
            Fail({ReasonKind::NotStored, QStringLiteral("the bytes received could not be stored")});
            return;
        }
    } else {
        FBody += chunk;
    }
    // Emitted only for bytes that were accepted.
    Q_EMIT Progress(FReceived);
}

// The order matters: cancellation (inactivity), then network errors, then status, then a last Read
// to drain bytes not yet read, then the short-body check.
void BoundedFetch::Done() {
    if (FReply.isNull())
        return;
    // Requests aborted here are disconnected first: a cancelled one ran out of its inactivity
    // bound.
    if (FReply->error() == QNetworkReply::OperationCanceledError) {
        Fail({ReasonKind::NoBytes,
              QStringLiteral("no byte for %1 ms").arg(FBounds.inactivityMs),
              {QString::number(FBounds.inactivityMs)}});
        return;
    }
    if (FReply->error() != QNetworkReply::NoError) {
        Fail(NetworkFailure(*FReply));
        return;
    }
    if (!IsSuccess(*FReply)) {
        Fail(StatusFailure(FReply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt()));
        return;
    }
    Read();
    // Read may have failed the request (cap or sink), which clears FReply.
    if (FReply.isNull())
        return;
    // The network library may end an answer whose connection the server closed early as if the
    // connection's end were the body's: fewer bytes than the length announced is a cut answer. A
    // compressed or chunked answer's length says nothing of the bytes it brings.
    const QVariant length = FReply->header(QNetworkRequest::ContentLengthHeader);
    const bool plain =
        !Encoded(*FReply) && !FReply->rawHeader("Transfer-Encoding").toLower().contains("chunked");
    // With plain framing, a Content-Length of 5000 and 3000 received gives "(3000 of 5000 bytes)".
    if (plain && length.isValid() && FReceived < length.toLongLong()) {
        Fail({ReasonKind::ConnectionClosed,
              kClosedEarly +
                  QStringLiteral(" (%1 of %2 bytes)").arg(FReceived).arg(length.toLongLong())});
        return;
    }
    End(true);
}

void BoundedFetch::WindowEnded() {
    // Counts only the bytes since the last window: with windowMs 60000 and windowMinBytes 983040,
    // 500000 bytes by the first tick fails. Otherwise the baseline moves up to the current count.
    if (FReceived - FWindowStart < FBounds.windowMinBytes) {
        Fail({ReasonKind::TooSlow,
              QStringLiteral("fewer than %1 bytes in %2 ms")
                  .arg(FBounds.windowMinBytes)
                  .arg(FBounds.windowMs),
              {QString::number(FBounds.windowMinBytes), QString::number(FBounds.windowMs)}});
        return;
    }
    FWindowStart = FReceived;
}

void BoundedFetch::Fail(const FailureReason& why) {
    // Only the first failure of a request is recorded; after End, FReply is null and later calls
    // return here.
    if (FReply.isNull())
        return;
    FError = why;
    End(false);
}

void BoundedFetch::End(bool ok) {
    // Aborting before the signal lets a receiver call Get again from Finished. On failure Body()
    // is empty, but Received() keeps the count.
    Abort();
    if (!ok)
        FBody.clear();
    Q_EMIT Finished(ok);
}
