/*
 * Drives BoundedFetch against a local HTTP server and a few hand-made endpoints, checking that a
 * request reports success only for a complete answer with a good status inside its bounds, and
 * that each way of failing yields false with the right reason. The Fetch fixture's Run connects
 * Finished to an optional, starts Get and spins the event loop until the signal arrives or the
 * wait runs out, then copies out the body and the failure reason. Other tests swap in a manager
 * that returns a scripted reply, a listener whose queue is full and redirects. The file ends with
 * UpdateCheck reading a control file through the same server.
 */
#include "data/TextTable.h"
#include "net/BoundedFetch.h"
#include "net/ServerAddresses.h"
#include "net/UpdateCheck.h"

#include "tests/common/LocalHttpServer.h"
#include "tests/common/SpinUntil.h"

#include <gtest/gtest.h>

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>

#include <algorithm>
#include <optional>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using testsupport::HttpAnswer;
using testsupport::LocalHttpServer;

namespace {

// Bounds a loaded machine cannot miss on a local request; the cases that end at a bound end there
// by the server's behaviour (a stall, a trickle, a full listen queue).
const FetchBounds kShort{10000, 2000, 6000, 1024 * 1024};

// Shares one manager and one local server across every Run of a test, so paths set on the server
// stay answered for later requests in the same test.
class Fetch : public ::testing::Test {
protected:
    // The request's result, or nothing when it never ended.
    std::optional<bool> Run(const QUrl& url, const FetchBounds& bounds = kShort,
                            QByteArray* body = nullptr, FailureReason* why = nullptr) {
        // The fetch lives only inside this call, so each Run starts from a fresh object while the
        // manager and server carry over.
        BoundedFetch fetch(manager);
        std::optional<bool> result;
        QObject::connect(&fetch, &BoundedFetch::Finished, [&](bool ok) { result = ok; });
        fetch.Get(url, bounds);
        // SpinUntil's result is not checked here: a request that never ends leaves result empty,
        // and the caller reports that as "never ended".
        testsupport::SpinUntil([&] { return result.has_value(); }, 10000);
        // Body and Error are read after the wait whether or not the request finished; the tests
        // expect an empty body from every failed request.
        if (body != nullptr)
            *body = fetch.Body();
        if (why != nullptr)
            *why = fetch.Error();
        return result;
    }

    QNetworkAccessManager manager;
    LocalHttpServer server;
};

// Each case replaces one answer of the server and checks the result and the body together. The two
// 5 MiB cases differ from the "200" case only in size, so they must fail on kShort's 1 MiB figure,
// whether or not the answer announces its length.
TEST_F(Fetch, OnlyACompleteSuccessWithinTheBoundsCounts) {
    const QByteArray big(5 * 1024 * 1024, 'x');
    struct Case {
        const char* name;
        HttpAnswer answer;
        bool ok;
    } cases[] = {
        {"200", {200, "newversion=1\r\n"}, true},
        {"204 empty", {204, ""}, true},
        {"404", {404, "missing"}, false},
        {"500", {500, "error"}, false},
        {"stall", HttpAnswer(200, "x").Stall(), false},
        {"trickle", HttpAnswer(200, QByteArray(400, 'x')).Trickle(50), false},
        {"5 MiB", {200, big}, false},
        {"5 MiB without length", HttpAnswer(200, big).NoLength(), false},
        {"closed early", HttpAnswer(200, QByteArray(4000, 'x')).CloseEarly(), false},
    };
    int n = 0;
    for (const Case& c : cases) {
        // ++n gives /case1, /case2 and so on, so each case has its own path and an answer set for
        // an earlier case is never served for a later one.
        const QString path = QStringLiteral("/case%1").arg(++n);
        server.Set(path, c.answer);
        QByteArray body;
        const auto result = Run(server.Url(path), kShort, &body);
        ASSERT_TRUE(result.has_value()) << c.name << ": never ended";
        EXPECT_EQ(*result, c.ok) << c.name;
        // A failed fetch must hand back no partial body, even when some bytes arrived first, as in
        // the trickle and closed-early cases.
        EXPECT_EQ(body, c.ok ? c.answer.body : QByteArray()) << c.name;
    }
}

// An answer that ends without an error once it brought `brings` of the `announced` bytes, as the
// network library may end one whose connection the server closed early.
class EndedReply : public QNetworkReply {
public:
    // The reply reports a 200 with the announced Content-Length but holds only `brings` bytes. The
    // signals are queued, so they fire after createRequest has returned and the fetch has
    // connected to the reply.
    EndedReply(const QNetworkRequest& request, qint64 announced, qint64 brings, QObject* parent)
        : QNetworkReply(parent), FData(brings, 'x') {
        setRequest(request);
        setUrl(request.url());
        setOperation(QNetworkAccessManager::GetOperation);
        setAttribute(QNetworkRequest::HttpStatusCodeAttribute, 200);
        // The announced length may exceed the bytes held; that gap is the only sign of a cut
        // answer, because the reply itself never sets an error.
        setHeader(QNetworkRequest::ContentLengthHeader, announced);
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
        QMetaObject::invokeMethod(
            this,
            [this] {
                Q_EMIT metaDataChanged();
                Q_EMIT readyRead();
                // setFinished comes before finished(), so isFinished() is already true when
                // receivers handle the signal.
                setFinished(true);
                Q_EMIT finished();
            },
            Qt::QueuedConnection);
    }
    // Nothing is in flight to abort: the bytes are already held in FData.
    void abort() override {}
    bool isSequential() const override { return true; }
    // The unread bytes of FData are added to what QIODevice itself holds, so a reader sees the
    // whole remainder before reading.
    qint64 bytesAvailable() const override { return FData.size() + QIODevice::bytesAvailable(); }

protected:
    // Hands out at most max bytes from the front of FData and drops them, so successive reads
    // drain it; once it is empty each read returns 0.
    qint64 readData(char* data, qint64 max) override {
        const qint64 n = std::min<qint64>(max, FData.size());
        std::copy_n(FData.constData(), n, data);
        FData.remove(0, n);
        return n;
    }

private:
    QByteArray FData;
};

// "whole" brings all 4000 announced bytes and must succeed with a 4000-byte body; "cut short"
// brings 2000 of 4000 and must fail with ConnectionClosed and an empty body. The address is never
// contacted, because the manager makes the reply itself.
TEST(FetchEnded, AnAnswerShorterThanAnnouncedIsACutAnswer) {
    // Overriding createRequest means no socket is opened: every request of this manager gets an
    // EndedReply parented to the manager, holding this manager's two counts.
    struct Answers : QNetworkAccessManager {
        qint64 announced = 0, brings = 0;
        QNetworkReply* createRequest(Operation, const QNetworkRequest& request,
                                     QIODevice*) override {
            return new EndedReply(request, announced, brings, this);
        }
    };
    const struct {
        const char* name;
        qint64 announced, brings;
        bool ok;
    } cases[] = {{"whole", 4000, 4000, true}, {"cut short", 4000, 2000, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new manager for each case, so one case's counts and replies cannot reach the next.
        Answers manager;
        manager.announced = c.announced;
        manager.brings = c.brings;
        BoundedFetch fetch(manager);
        std::optional<bool> result;
        QObject::connect(&fetch, &BoundedFetch::Finished, [&](bool ok) { result = ok; });
        fetch.Get(QUrl(QStringLiteral("http://127.0.0.1/vlm.inf")), kShort);
        ASSERT_TRUE(testsupport::SpinUntil([&] { return result.has_value(); }, 10000));
        EXPECT_EQ(*result, c.ok);
        EXPECT_EQ(fetch.Body().size(), c.ok ? c.brings : 0);
        EXPECT_EQ(fetch.Error().kind, c.ok ? ReasonKind::None : ReasonKind::ConnectionClosed);
    }
}

// Fewer bytes than the window's least in a window ends the request, long before the other
// bounds would.
TEST_F(Fetch, TooFewBytesInAWindowFail) {
    // The trickling answer is expected to bring fewer than 2000 bytes in any 300 ms, so the window
    // bound is the one that ends it.
    server.Set(QStringLiteral("/slow"), HttpAnswer(200, QByteArray(4000, 'x')).Trickle(5));
    // The four values are positional; the two window fields are then set by name.
    FetchBounds bounds{10000, 5000, 600000, 1024 * 1024};
    bounds.windowMs = 300;
    bounds.windowMinBytes = 2000;
    EXPECT_EQ(Run(server.Url(QStringLiteral("/slow")), bounds), std::optional(false));
}

// The port is one the local server reports as refusing, so the connection fails at once instead of
// waiting out a bound.
TEST_F(Fetch, RefusedConnectionFails) {
    QUrl url(QStringLiteral("http://127.0.0.1/x"));
    url.setPort(LocalHttpServer::RefusedPort());
    EXPECT_EQ(Run(url), std::optional<bool>(false));
}

// The reason the update log keeps is English while Qt's own texts are shown in Portuguese.
TEST_F(Fetch, TheReasonForTheLogIsEnglishUnderQtsTranslations) {
    // The dispatcher lives for the whole test, so both cases run with Portuguese active.
    TLangDispatcher languages;
    languages.SetActiveLanguage(idPortugues);
    server.Set(QStringLiteral("/closed"), HttpAnswer(200, QByteArray(4000, 'x')).CloseEarly());
    QUrl refused(QStringLiteral("http://127.0.0.1/x"));
    refused.setPort(LocalHttpServer::RefusedPort());
    const struct {
        const char* name;
        QUrl url;
        ReasonKind kind;
        QString detail;
    } cases[] = {
        {"closed early", server.Url(QStringLiteral("/closed")), ReasonKind::ConnectionClosed,
         QStringLiteral("connection closed by the server before the whole answer came "
                        "(RemoteHostClosedError)")},
        {"refused", refused, ReasonKind::ConnectionRefused,
         QStringLiteral("connection refused (ConnectionRefusedError)")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FailureReason why;
        EXPECT_EQ(Run(c.url, kShort, nullptr, &why), std::optional(false));
        EXPECT_EQ(why.kind, c.kind);
        // Compared as std::string so that a mismatch prints readable text.
        EXPECT_EQ(why.detail.toStdString(), c.detail.toStdString());
    }
}

// A listening socket whose accept queue is full: the kernel drops further handshakes, so a
// connection to it never completes and only the connect bound ends the request.
class FullListenQueue {
public:
    // Binds to port 0 on loopback so the kernel picks a free port, which getsockname reads back.
    // listen with a backlog of 0 and one filler connection take up the queue, so a later handshake
    // gets no answer. If any step fails, FPort stays or becomes 0, which the test asserts against.
    FullListenQueue() {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        FListener = socket(AF_INET, SOCK_STREAM, 0);
        // An early return leaves FPort at 0 and FFiller at -1.
        if (bind(FListener, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
            listen(FListener, 0) != 0 ||
            getsockname(FListener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return;
        FPort = ntohs(address.sin_port);
        FFiller = socket(AF_INET, SOCK_STREAM, 0);
        // If the filler cannot connect, the queue is not proven full, so the port is cleared and
        // the test stops at its assertion.
        if (::connect(FFiller, reinterpret_cast<sockaddr*>(&address), length) != 0)
            FPort = 0;
    }
    // Both descriptors are closed here; one that was never opened holds -1.
    ~FullListenQueue() {
        close(FFiller);
        close(FListener);
    }
    // Not copyable, so each descriptor is closed by one object only.
    FullListenQueue(const FullListenQueue&) = delete;
    FullListenQueue& operator=(const FullListenQueue&) = delete;

    quint16 Port() const { return FPort; }

private:
    int FListener = -1;
    int FFiller = -1;
    quint16 FPort = 0;
};

// The port belongs to the full queue, so the connection never completes. In {300, 600000, 600000,
// 1024}, only the first value is short enough to end the request within Run's wait.
TEST_F(Fetch, ConnectionThatNeverCompletesEndsAtTheConnectBound) {
    FullListenQueue queue;
    ASSERT_NE(queue.Port(), 0);
    QUrl url(QStringLiteral("http://127.0.0.1/x"));
    url.setPort(queue.Port());
    // The other bounds lie far beyond the time Run waits: only the connect bound can end it.
    EXPECT_EQ(Run(url, {300, 600000, 600000, 1024}), std::optional<bool>(false));
}

// /here redirects to /target on the same host and port and must yield "found". /away redirects to
// the refused port on the same host and must end in false.
TEST_F(Fetch, RedirectsStayOnTheSameServer) {
    HttpAnswer here(302);
    here.location = server.Url(QStringLiteral("/target")).toEncoded();
    server.Set(QStringLiteral("/here"), here);
    // A bare body stands for the answer to /target.
    server.Set(QStringLiteral("/target"), "found");
    HttpAnswer away(302);
    away.location =
        "http://127.0.0.1:" + QByteArray::number(LocalHttpServer::RefusedPort()) + "/target";
    server.Set(QStringLiteral("/away"), away);
    QByteArray body;
    EXPECT_EQ(Run(server.Url(QStringLiteral("/here")), kShort, &body), std::optional(true));
    EXPECT_EQ(body, QByteArray("found"));
    EXPECT_EQ(Run(server.Url(QStringLiteral("/away"))), std::optional(false));
}

// A request under way ends with its owner, without a word and without touching it afterwards.
TEST_F(Fetch, DestroyedDuringARequest) {
    // The stalled answer keeps the request open, so the fetch is destroyed mid-request.
    server.Set(QStringLiteral("/stall"), HttpAnswer().Stall());
    int finished = 0;
    {
        BoundedFetch fetch(manager);
        QObject::connect(&fetch, &BoundedFetch::Finished, [&] { ++finished; });
        fetch.Get(server.Url(QStringLiteral("/stall")), kShort);
        // Waiting until the server has the request makes sure the reply exists and is under way
        // when the fetch's scope ends.
        ASSERT_TRUE(testsupport::SpinUntil([&] { return server.requests.size() == 1; }));
    }
    // The aborted reply, the last thing that could have spoken, is deleted once the events
    // before its deletion were handled.
    ASSERT_TRUE(testsupport::SpinUntil([&] {
        // Flushing DeferredDelete events on each round deletes replies scheduled with deleteLater,
        // so that the manager's child list empties.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return manager.findChildren<QNetworkReply*>().isEmpty();
    }));
    EXPECT_EQ(finished, 0);
}

// Expects exactly one UpdateAvailable carrying the version text of the newversion line, and
// exactly one request, at the control file's path that ControlFileUrl builds from the server base.
TEST_F(Fetch, UpdateCheckAsksTheExactPathOnce) {
    const QString path = QStringLiteral("/atualizacao/Motrix3/vlm.inf");
    server.Set(path, "newversion=3.0.1.0\r\nfile=x\r\n");
    UpdateCheck check(manager);
    QSignalSpy offered(&check, &UpdateCheck::UpdateAvailable);
    check.Start(ControlFileUrl(server.Base()), 3000000, 0, kShort);
    // Running turns false once the check has ended, whatever its outcome.
    ASSERT_TRUE(testsupport::SpinUntil([&] { return !check.Running(); }));
    ASSERT_EQ(offered.size(), 1);
    EXPECT_EQ(offered.first().first().toString(), QStringLiteral("3.0.1.0"));
    EXPECT_EQ(server.requests, QStringList{path});
}

// The 404 and 500 answers carry a valid newversion line, so the check must judge the status and
// not only the text. The HTML page and the stalled answer must also offer nothing.
TEST_F(Fetch, UpdateCheckFailuresOfferNothing) {
    const QString path = QStringLiteral("/atualizacao/Motrix3/vlm.inf");
    const HttpAnswer answers[] = {
        {404, "newversion=9.0.0.0\r\n"},
        {500, "newversion=9.0.0.0\r\n"},
        {200, "<html><body>Not here</body></html>"},
        HttpAnswer(200, "newversion=9.0.0.0\r\n").Stall(),
    };
    for (const HttpAnswer& answer : answers) {
        server.Set(path, answer);
        // A new check and spy for each answer, so one answer's signal cannot be counted for
        // another.
        UpdateCheck check(manager);
        QSignalSpy offered(&check, &UpdateCheck::UpdateAvailable);
        check.Start(ControlFileUrl(server.Base()), 3000000, 0, kShort);
        ASSERT_TRUE(testsupport::SpinUntil([&] { return !check.Running(); }));
        EXPECT_EQ(offered.size(), 0) << answer.status;
    }
}

} // namespace
