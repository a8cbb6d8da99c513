#pragma once

// A small HTTP server on 127.0.0.1 inside the test's event loop: answers by path from a table,
// can stall, trickle, close early or send a large body, and records every request's path.

#include <QByteArray>
#include <QHash>
#include <QPointer>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

#include <memory>
#include <utility>
#include <vector>

namespace testsupport {

struct HttpAnswer {
    HttpAnswer(int status_ = 200, QByteArray body_ = {})
        : status(status_), body(std::move(body_)) {}
    HttpAnswer& Stall() { return stall = true, *this; }
    HttpAnswer& Trickle(int ms) { return trickleMs = ms, *this; }
    HttpAnswer& CloseEarly() { return closeEarly = true, *this; }
    HttpAnswer& NoLength() { return noLength = true, *this; }
    HttpAnswer& Held() { return held = true, *this; }
    HttpAnswer& Header(const QByteArray& line) { return headers += line + "\r\n", *this; }

    int status = 200;
    QByteArray body;
    bool stall = false;      // accept the request and never answer
    int trickleMs = 0;       // one byte of the body per interval, after the headers
    bool closeEarly = false; // announce the whole body, send half, close
    bool noLength = false;   // no Content-Length; the body ends when the connection closes
    bool held = false;       // answer only when ReleaseHeld is called
    QByteArray location;     // a redirect's target
    QByteArray headers;      // more header lines, each ending in CR LF
};

class LocalHttpServer : public QObject {
public:
    LocalHttpServer() {
        QObject::connect(&FServer, &QTcpServer::newConnection, this, [this] { Accept(); });
        FServer.listen(QHostAddress::LocalHost, 0);
    }

    quint16 Port() const { return FServer.serverPort(); }
    QUrl Base() const { return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(Port())); }
    QUrl Url(const QString& path) const {
        QUrl url = Base();
        url.setPath(path);
        return url;
    }

    // Answers for a path (with its query, if any); other paths get 404.
    void Set(const QString& path, const HttpAnswer& answer) { FAnswers[path] = answer; }
    void Set(const QString& path, const QByteArray& body, int status = 200) {
        HttpAnswer answer;
        answer.body = body;
        answer.status = status;
        FAnswers[path] = answer;
    }

    // Answers the requests kept back by a held answer, as that answer stands without the hold;
    // later requests for it are answered at once.
    void ReleaseHeld() {
        for (HttpAnswer& answer : FAnswers)
            answer.held = false;
        const auto held = std::exchange(FHeld, {});
        for (const auto& [socket, path] : held)
            if (socket != nullptr)
                Send(socket, FAnswers.value(path));
    }

    // Request paths in arrival order.
    QStringList requests;
    int Count(const QString& path) const { return static_cast<int>(requests.count(path)); }

    // A port on which nothing listens.
    static quint16 RefusedPort() {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        const quint16 port = probe.serverPort();
        probe.close();
        return port;
    }

private:
    void Accept() {
        while (QTcpSocket* socket = FServer.nextPendingConnection()) {
            socket->setParent(this);
            auto buffer = std::make_shared<QByteArray>();
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
                *buffer += socket->readAll();
                const qsizetype end = buffer->indexOf("\r\n\r\n");
                if (end < 0 || socket->property("answered").toBool())
                    return;
                socket->setProperty("answered", true);
                const QList<QByteArray> line = buffer->left(buffer->indexOf("\r\n")).split(' ');
                Answer(socket, line.size() >= 2 ? QString::fromLatin1(line[1]) : QString());
            });
            QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    }

    void Answer(QTcpSocket* socket, const QString& path) {
        requests << path;
        HttpAnswer answer;
        if (FAnswers.contains(path))
            answer = FAnswers.value(path);
        else
            answer.status = 404, answer.body = "not found";
        if (answer.stall)
            return;
        if (answer.held) {
            FHeld.push_back({socket, path});
            return;
        }
        Send(socket, answer);
    }

    void Send(QTcpSocket* socket, const HttpAnswer& answer) {
        QByteArray head = "HTTP/1.1 " + QByteArray::number(answer.status) + " X\r\n";
        if (!answer.noLength)
            head += "Content-Length: " + QByteArray::number(answer.body.size()) + "\r\n";
        if (!answer.location.isEmpty())
            head += "Location: " + answer.location + "\r\n";
        head += answer.headers;
        head += "Connection: close\r\n\r\n";
        socket->write(head);
        if (answer.trickleMs > 0) {
            auto* timer = new QTimer(socket);
            auto sent = std::make_shared<qsizetype>(0);
            const QByteArray body = answer.body;
            QObject::connect(timer, &QTimer::timeout, socket, [socket, timer, sent, body] {
                if (*sent >= body.size()) {
                    timer->stop();
                    socket->disconnectFromHost();
                    return;
                }
                socket->write(body.mid((*sent)++, 1));
            });
            timer->start(answer.trickleMs);
            return;
        }
        if (answer.closeEarly) {
            socket->write(answer.body.left(answer.body.size() / 2));
            socket->disconnectFromHost();
            return;
        }
        socket->write(answer.body);
        socket->disconnectFromHost();
    }

    QTcpServer FServer;
    QHash<QString, HttpAnswer> FAnswers;
    std::vector<std::pair<QPointer<QTcpSocket>, QString>> FHeld;
};

} // namespace testsupport
