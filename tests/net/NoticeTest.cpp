/*
 * Tests the notice feature at three levels. The first is the text functions, which sanitise the
 * server's HTML, take the text out of the JSON reply, and build link targets and request URLs. The
 * second is NoticePoller, which asks a local server at a set interval through a manager that
 * stamps the moment each request is made. The third is NoticePopup, the frameless window that
 * shows a notice and then deletes itself. The Poller fixture counts every reply the manager
 * finishes, so tests can compare requests the server saw with replies that ended and so detect
 * overlap. Make shortens the interval and the bounds so that rhythms and failures fit inside
 * SpinUntil's wait.
 */
#include "net/NoticePoller.h"
#include "net/NoticeText.h"
#include "net/ui/NoticePopup.h"

#include "tests/common/LocalHttpServer.h"
#include "tests/common/SpinUntil.h"
#include "tests/common/TimersDue.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QElapsedTimer>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QScreen>
#include <QSignalSpy>

using testsupport::HttpAnswer;
using testsupport::LocalHttpServer;

namespace {

// Each pair is input and expected output. In these cases b, br and a with an http or https href
// survive, uppercase and self-closing forms are normalised, and an unclosed b or a is closed at
// the end. A stray closing tag, any other tag or attribute, and an a opened inside an open a are
// escaped; the outer link stays and is closed.
TEST(NoticeText, ServerTextIsEscapedButBoldBreaksAndWebLinks) {
    const std::pair<const char*, const char*> cases[] = {
        {"", ""},
        {"Olá <b>mundo</b>", "Olá <b>mundo</b>"},
        {"a<br>b<br/>c<BR />d", "a<br>b<br>c<br>d"},
        {"<B>x</B>", "<b>x</b>"},
        {"<b>open", "<b>open</b>"},
        {"</b>x", "&lt;/b&gt;x"},
        {"\"q\" & <", "&quot;q&quot; &amp; &lt;"},
        {"<img src=file:///etc/passwd>", "&lt;img src=file:///etc/passwd&gt;"},
        {"<script>alert(1)</script>", "&lt;script&gt;alert(1)&lt;/script&gt;"},
        {"<a href=\"https://h.test/?ns=%s&a=%20\">x</a>",
         "<a href=\"https://h.test/?ns=%s&amp;a=%20\">x</a>"},
        {"<a href='http://h.test'>x", "<a href=\"http://h.test\">x</a>"},
        {"<a href=\"file:///etc/passwd\">x</a>",
         "&lt;a href=&quot;file:///etc/passwd&quot;&gt;x&lt;/a&gt;"},
        {"<a href=\"javascript:alert(1)\">x</a>",
         "&lt;a href=&quot;javascript:alert(1)&quot;&gt;x&lt;/a&gt;"},
        {"<a href=\"http://h.test\" onclick=\"x\">y</a>",
         "&lt;a href=&quot;http://h.test&quot; onclick=&quot;x&quot;&gt;y&lt;/a&gt;"},
        {"<a href=\"http://a.test\"><a href=\"http://b.test\">x</a></a>",
         "<a href=\"http://a.test\">&lt;a href=&quot;http://b.test&quot;&gt;x</a>&lt;/a&gt;"},
    };
    // The input is printed with each failure so the failing case can be found in the table.
    for (const auto& [text, shown] : cases)
        EXPECT_EQ(SanitizedNotice(QString::fromUtf8(text)), QString::fromUtf8(shown)) << text;
}

// A value comes only from an object whose result is an array that starts with a string. The empty
// string and NOMESSAGE come back as they are; the poller test further down expects no notice for
// NOMESSAGE.
TEST(NoticeText, ReplyCarriesTheTextFirstInResult) {
    const std::pair<const char*, const char*> cases[] = {
        {R"({"result":["Aviso"]})", "Aviso"},
        {R"({"result":[""]})", ""},
        {R"({"result":["NOMESSAGE"]})", "NOMESSAGE"},
        {R"({"result":[]})", nullptr},
        {R"({"result":"x"})", nullptr},
        {R"({"result":[5]})", nullptr},
        {R"(["x"])", nullptr},
        {R"({"result":["x")", nullptr},
        {"<html>error</html>", nullptr},
    };
    for (const auto& [reply, text] : cases) {
        const auto got = NoticeReplyText(QByteArray(reply));
        EXPECT_EQ(got.has_value(), text != nullptr) << reply;
        // A nullptr text means no value is expected, so the text is compared only when both sides
        // have one.
        if (got && text != nullptr) {
            EXPECT_EQ(*got, QString::fromUtf8(text)) << reply;
        }
    }
}

// %s in the href becomes the serial in decimal, negative too, and existing percent escapes stay.
// No target comes from an href that is not a valid URL afterwards, such as a bare %d, from a
// non-web scheme, from an http(s) address without a host, or from a relative name.
TEST(NoticeText, LinksCarryTheSerialAndOpenOnlyOnTheWeb) {
    const struct {
        const char* href;
        qint64 serial;
        const char* opened; // nullptr: never opened
    } cases[] = {
        {"https://h.test/?ns=%s&a=%20", 1234, "https://h.test/?ns=1234&a=%20"},
        {"http://h.test/x?ns=%s", -3, "http://h.test/x?ns=-3"},
        {"http://h.test/a%20b", 7, "http://h.test/a%20b"},
        {"http://h.test/%d", 7, nullptr}, // not a valid address
        {"file:///etc/passwd", 1, nullptr},
        {"javascript:alert(1)", 1, nullptr},
        {"mailto:a@h.test", 1, nullptr},
        {"https:///nohost", 1, nullptr},
        {"app.desktop", 1, nullptr},
    };
    for (const auto& c : cases) {
        const auto url = NoticeLinkTarget(QString::fromLatin1(c.href), c.serial);
        // No target compares as an empty string, which equals QString::fromLatin1 of nullptr.
        EXPECT_EQ(url ? url->toString(QUrl::FullyEncoded) : QString(),
                  QString::fromLatin1(c.opened))
            << c.href;
    }
}

// The fixed service path is appended below the base, whose own /base/ path and port are kept, and
// the serial ends it in decimal, minus sign included.
TEST(NoticeRequest, PathCarriesTheSerialInDecimal) {
    const QUrl server(QStringLiteral("http://n.test:8080/base/"));
    const std::pair<qint64, const char*> cases[] = {{1234, "1234"}, {0, "0"}, {-3, "-3"}};
    for (const auto& [serial, text] : cases)
        EXPECT_EQ(NoticeRequestUrl(server, serial).toString(),
                  QStringLiteral("http://n.test:8080/base/MessagingServer/"
                                 "MorvenakMessagingServer_ISAPI.dll/datasnap/rest/TServerMethods1/"
                                 "GetMessageEx/0/2/") +
                      QString::fromLatin1(text));
}

// Notes when each request is made: the server sees it only once the event loop gets round to it.
class StampingManager : public QNetworkAccessManager {
public:
    // The clock runs from construction; a test restarts it to measure from its own starting point.
    StampingManager() { clock.start(); }

    QList<qint64> made;
    QElapsedTimer clock;

protected:
    // The time is noted before delegating, so it marks when the poller asked for the request,
    // however late the server reads it.
    QNetworkReply* createRequest(Operation op, const QNetworkRequest& request,
                                 QIODevice* data) override {
        made << clock.elapsed();
        return QNetworkAccessManager::createRequest(op, request, data);
    }
};

class Poller : public ::testing::Test {
protected:
    // Every finished reply of the manager, successful or failed, raises ended.
    void SetUp() override {
        QObject::connect(&manager, &QNetworkAccessManager::finished, [this] { ++ended; });
    }
    // The serial function always returns the same value, so Path(serial) predicts the exact path
    // the poller asks for. The interval of 100 and the short notice bounds let a stalled answer
    // end, and the next request follow, well within SpinUntil's wait.
    std::unique_ptr<NoticePoller> Make(const QUrl& url, qint64 serial = 1234) {
        auto poller = std::make_unique<NoticePoller>(manager, url, [serial] { return serial; });
        poller->Timeouts.noticeIntervalMs = 100;
        poller->Timeouts.notice = {1000, 150, 400, 64 * 1024};
        return poller;
    }
    // The path alone, because the server records requests by path.
    QString Path(qint64 serial) const { return NoticeRequestUrl(server.Base(), serial).path(); }

    StampingManager manager;
    LocalHttpServer server;
    int ended = 0;
};

// Failures are dropped and the rhythm goes on; a request never overlaps the one before.
TEST_F(Poller, FailuresShowNothingAndTheNextRequestFollows) {
    // NOMESSAGE, a cut JSON reply, an error status and a stall must each show nothing while the
    // polling goes on.
    const std::pair<const char*, HttpAnswer> cases[] = {
        {"no message", {200, R"({"result":["NOMESSAGE"]})"}},
        {"malformed", {200, R"({"result":["x")"}},
        {"500", {500, R"({"result":["x"]})"}},
        {"stall", HttpAnswer().Stall()},
    };
    for (const auto& [name, answer] : cases) {
        SCOPED_TRACE(name);
        // The server and the counters outlive each case, so they are reset before it.
        server.requests.clear();
        ended = 0;
        server.Set(Path(1234), answer);
        // The poller is replaced with each case, which ends the previous one's polling.
        auto poller = Make(server.Base());
        QSignalSpy notices(poller.get(), &NoticePoller::Notice);
        poller->Start();
        bool overlapped = false;
        ASSERT_TRUE(testsupport::SpinUntil([&] {
            // More requests on the server than replies ended plus one means a request began before
            // the previous reply had finished. For example, with one reply ended, a third request
            // would mark an overlap.
            overlapped |= server.requests.size() > ended + 1;
            // Three requests show the polling has carried on past at least two failed rounds.
            return server.requests.size() >= 3;
        }));
        EXPECT_FALSE(overlapped);
        EXPECT_EQ(notices.size(), 0);
        EXPECT_EQ(server.requests.first(), Path(1234));
    }
}

// The first request one interval after the start, each next one an interval after the one before.
TEST_F(Poller, RequestsKeepTheirRhythm) {
    // Set after Make, it overrides the interval of 100.
    constexpr int kInterval = 300;
    server.Set(Path(1234), {200, R"({"result":["NOMESSAGE"]})"});
    auto poller = Make(server.Base());
    poller->Timeouts.noticeIntervalMs = kInterval;
    // Restarted just before Start, so at[0] is the time from the start to the first request.
    manager.clock.restart();
    poller->Start();
    ASSERT_TRUE(testsupport::SpinUntil([&] { return manager.made.size() >= 4; }));
    const auto& at = manager.made;
    // Coarse timers may fire up to 5 % early; a loaded machine may be late.
    EXPECT_GE(at[0], kInterval * 9 / 10);
    // Each gap between requests must be at least 270 ms (300 * 9 / 10) and below 1500 ms.
    for (int i = 1; i < at.size(); ++i) {
        EXPECT_GE(at[i] - at[i - 1], kInterval * 9 / 10) << i;
        EXPECT_LT(at[i] - at[i - 1], 5 * kInterval) << i;
    }
}

// A refused connection fails at once, so the only delay between tries is the interval.
TEST_F(Poller, RefusedConnectionShowsNothingAndTriesAgain) {
    QUrl refused(QStringLiteral("http://127.0.0.1"));
    refused.setPort(LocalHttpServer::RefusedPort());
    auto poller = Make(refused);
    QSignalSpy notices(poller.get(), &NoticePoller::Notice);
    poller->Start();
    // ended counts failed replies too, so two endings show a second try after a refusal.
    ASSERT_TRUE(testsupport::SpinUntil([&] { return ended >= 2; }));
    EXPECT_EQ(notices.size(), 0);
}

TEST_F(Poller, ANoticeIsHandedOnAsItCame) {
    // The body is JSON, so the quotes of the href are escaped inside the string.
    server.Set(Path(-3), R"({"result":["<b>Oi</b> <a href=\"https://h.test/?ns=%s\">aqui</a>"]})");
    auto poller = Make(server.Base(), -3);
    QSignalSpy notices(poller.get(), &NoticePoller::Notice);
    poller->Start();
    ASSERT_TRUE(testsupport::SpinUntil([&] { return notices.size() >= 1; }));
    // The notice is handed on as the server sent it: not sanitised, with %s still in the href.
    EXPECT_EQ(notices.first().first().toString(),
              QStringLiteral("<b>Oi</b> <a href=\"https://h.test/?ns=%s\">aqui</a>"));
    // Stopping aborts a request under way at once, and no other follows.
    server.Set(Path(-3), HttpAnswer().Stall());
    // Waits until the poller's next request is under way against the now stalled answer.
    ASSERT_TRUE(testsupport::SpinUntil([&] { return poller->RequestRunning(); }));
    poller->Stop();
    EXPECT_FALSE(poller->RequestRunning());
    // Counted where requests are made: the aborted one may still reach the server afterwards.
    // A rhythm still going would have made its next request before this timer of ours fired.
    const auto made = manager.made.size();
    // Lets timers due within three intervals run; none of them may make a request.
    ASSERT_TRUE(testsupport::RunTimersDueWithin(3 * poller->Timeouts.noticeIntervalMs));
    EXPECT_EQ(manager.made.size(), made);
}

TEST(NoticeWindow, LowerRightOnTopWithoutFocusThenGone) {
    // With 200 as the last argument the popup is expected to go away on its own, unlike the 600000
    // of the next test.
    QPointer<NoticePopup> popup = new NoticePopup(QStringLiteral("<b>VLM</b><br><br>x"), 1, 1, 200);
    popup->Popup();
    EXPECT_TRUE(popup->isVisible());
    EXPECT_EQ(popup->lblCaption->text(), QStringLiteral("Motrix3 1 / 1"));
    EXPECT_TRUE(popup->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(popup->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(popup->testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_GE(popup->width(), 300);
    EXPECT_GE(popup->height(), 100);
    // The available geometry leaves out the screen areas reserved by the desktop, so the popup's
    // corner must meet that corner exactly.
    const QRect area = popup->screen()->availableGeometry();
    EXPECT_EQ(popup->geometry().bottomRight(), area.bottomRight());
    ASSERT_TRUE(testsupport::SpinUntil([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The QPointer turns null only once the popup has been deleted, not merely hidden.
        return popup.isNull();
    }));
}

// The user may close a notice before its display time runs out.
TEST(NoticeWindow, CloseButtonClosesItAtOnce) {
    // 600000 keeps the popup up for the whole test, so only the button can take it down.
    QPointer<NoticePopup> popup =
        new NoticePopup(QStringLiteral("<b>VLM</b><br><br>x"), 1, 1, 600000);
    popup->Popup();
    auto* close = popup->findChild<QAbstractButton*>(QStringLiteral("btnClose"));
    ASSERT_NE(close, nullptr);
    EXPECT_TRUE(close->isVisible());
    // The button must lie wholly inside the frameless window, where the user can reach it.
    EXPECT_TRUE(popup->rect().contains(close->geometry()));
    close->click();
    EXPECT_FALSE(popup->isVisible());
    // After one flush of DeferredDelete the pointer must be null: closing deletes the popup and
    // does not just hide it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(popup.isNull());
}

} // namespace
