#include "net/BoundedFetch.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace {

bool IsSuccess(const QNetworkReply& reply) {
    const int status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    return status >= 200 && status < 300;
}

} // namespace

BoundedFetch::BoundedFetch(QNetworkAccessManager& manager, QObject* parent)
    : QObject(parent), FManager(manager) {
    FConnect.setSingleShot(true);
    FDeadline.setSingleShot(true);
    connect(&FConnect, &QTimer::timeout, this,
            [this] { Fail(QStringLiteral("no connection within %1 ms").arg(FBounds.connectMs)); });
    connect(&FDeadline, &QTimer::timeout, this,
            [this] { Fail(QStringLiteral("not complete within %1 ms").arg(FBounds.totalMs)); });
    connect(&FWindow, &QTimer::timeout, this, &BoundedFetch::WindowEnded);
}

BoundedFetch::~BoundedFetch() {
    Abort();
}

void BoundedFetch::Get(const QUrl& url, const FetchBounds& bounds) {
    Abort();
    FBounds = bounds;
    FBody.clear();
    FReceived = 0;
    FError.clear();
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::SameOriginRedirectPolicy);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                         QNetworkRequest::AlwaysNetwork);
    request.setTransferTimeout(bounds.inactivityMs);
    FReply = FManager.get(request);
    QNetworkReply* reply = FReply.data();
    connect(reply, &QNetworkReply::socketStartedConnecting, this,
            [this] { FConnect.start(FBounds.connectMs); });
    connect(reply, &QNetworkReply::requestSent, &FConnect, &QTimer::stop);
    connect(reply, &QNetworkReply::metaDataChanged, this, &BoundedFetch::MetaData);
    connect(reply, &QNetworkReply::readyRead, this, &BoundedFetch::Read);
    connect(reply, &QNetworkReply::finished, this, &BoundedFetch::Done);
    FDeadline.start(bounds.totalMs);
    FWindowStart = 0;
    if (bounds.windowMs > 0)
        FWindow.start(bounds.windowMs);
}

void BoundedFetch::Abort() {
    FConnect.stop();
    FDeadline.stop();
    FWindow.stop();
    if (FReply.isNull())
        return;
    QNetworkReply* reply = FReply.data();
    FReply.clear();
    reply->disconnect(this);
    if (!reply->isFinished())
        reply->abort();
    reply->deleteLater();
}

void BoundedFetch::MetaData() {
    if (FReply.isNull())
        return;
    // The manager follows redirects on the same server; only the final answer's status counts.
    const int status = FReply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status >= 300 && status < 400)
        return;
    if (!IsSuccess(*FReply)) {
        Fail(QStringLiteral("HTTP status %1").arg(status));
        return;
    }
    const QVariant length = FReply->header(QNetworkRequest::ContentLengthHeader);
    if (length.isValid() && length.toLongLong() > FBounds.capBytes)
        Fail(QStringLiteral("%1 bytes announced, more than %2")
                 .arg(length.toLongLong())
                 .arg(FBounds.capBytes));
}

void BoundedFetch::Read() {
    if (FReply.isNull())
        return;
    const QByteArray chunk = FReply->readAll();
    FReceived += chunk.size();
    if (FReceived > FBounds.capBytes) {
        Fail(QStringLiteral("more than %1 bytes received").arg(FBounds.capBytes));
        return;
    }
    if (sink) {
        if (!sink(chunk)) {
            Fail(QStringLiteral("the bytes received could not be stored"));
            return;
        }
    } else {
        FBody += chunk;
    }
    Q_EMIT Progress(FReceived);
}

void BoundedFetch::Done() {
    if (FReply.isNull())
        return;
    // Requests aborted here are disconnected first: a cancelled one ran out of its inactivity
    // bound.
    if (FReply->error() == QNetworkReply::OperationCanceledError) {
        Fail(QStringLiteral("no byte for %1 ms").arg(FBounds.inactivityMs));
        return;
    }
    if (FReply->error() != QNetworkReply::NoError) {
        Fail(FReply->errorString());
        return;
    }
    if (!IsSuccess(*FReply)) {
        Fail(QStringLiteral("HTTP status %1")
                 .arg(FReply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt()));
        return;
    }
    Read();
    if (!FReply.isNull())
        End(true);
}

void BoundedFetch::WindowEnded() {
    if (FReceived - FWindowStart < FBounds.windowMinBytes) {
        Fail(QStringLiteral("fewer than %1 bytes in %2 ms")
                 .arg(FBounds.windowMinBytes)
                 .arg(FBounds.windowMs));
        return;
    }
    FWindowStart = FReceived;
}

void BoundedFetch::Fail(const QString& why) {
    if (FReply.isNull())
        return;
    FError = why;
    End(false);
}

void BoundedFetch::End(bool ok) {
    Abort();
    if (!ok)
        FBody.clear();
    Q_EMIT Finished(ok);
}
