// The serial channel against a pseudo-terminal whose master side the test plays.
#include "link/TSerial.h"
#include "tests/common/RecordingSink.h"
#include "tests/link/PtyPair.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <functional>
#include <sys/ioctl.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

const TBufferCom kAck74 = MakeFrame(0x55, {0x74});
const TBufferCom kVersion = MakeFrame(0x72, {0x01, 0x02, 0x03});
const TBufferCom kStream = MakeFrame(0x35, {0x00, 0x10, 0x11, 0x13});

TBufferCom WrongChecksum(TBufferCom f) {
    std::swap(f[f.size() - 1], f[f.size() - 2]);
    return f;
}

TBufferCom FrameOf(const TBufferCom& buf) {
    return TBufferCom(buf.begin(), buf.begin() + buf[0] + 3);
}

class SerialChannel : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(pty.ok());
        serial.SetTrafficSink(&sink);
        serial.SetDebug(true);
        serial.Timeouts.WaitFrameReadTimeout = 100;
        serial.Timeouts.ReadIntervalTimeout = 100;
        ASSERT_TRUE(serial.Open(pty.slavePath()));
    }

    // Sends bytes and waits (generously) until the channel has queued them all.
    void Feed(const TBufferCom& bytes) {
        const int before = serial.BytesIn();
        pty.Send(bytes);
        const auto deadline = Clock::now() + 10s;
        while (serial.BytesIn() < before + static_cast<int>(bytes.size()) &&
               Clock::now() < deadline)
            std::this_thread::sleep_for(1ms);
        ASSERT_EQ(serial.BytesIn(), before + static_cast<int>(bytes.size()));
    }

    // Returns once a read waits on the channel (or after a generous bound).
    void WaitUntilBlocked() {
        const auto deadline = Clock::now() + 10s;
        while (serial.Blocked() == 0 && Clock::now() < deadline)
            std::this_thread::sleep_for(1ms);
    }

    // Every frame ReadFrame returns until it returns False.
    std::vector<TBufferCom> ReadAll(int timeout2 = 300) {
        std::vector<TBufferCom> frames;
        TBufferCom buf(260);
        while (serial.ReadFrame(buf, 300, timeout2)) {
            frames.push_back(FrameOf(buf));
            std::fill(buf.begin(), buf.end(), 0);
        }
        return frames;
    }

    PtyPair pty;
    RecordingSink sink;
    TSerial serial;
};

TEST_F(SerialChannel, OpenConfiguresARawExclusiveLine) {
    termios t{};
    ASSERT_EQ(tcgetattr(serial.Handle(), &t), 0);
    EXPECT_EQ(t.c_lflag & (ICANON | ECHO | ISIG | IEXTEN), 0u);
    EXPECT_EQ(t.c_iflag & (ICRNL | INLCR | IGNCR | IXON | IXOFF | ISTRIP), 0u);
    EXPECT_EQ(t.c_oflag & OPOST, 0u);
    EXPECT_EQ(t.c_cflag & (CSIZE | PARENB | CSTOPB | CRTSCTS), static_cast<tcflag_t>(CS8));
    EXPECT_EQ(cfgetispeed(&t), static_cast<speed_t>(B57600));
    int exclusive = 0;
    ASSERT_EQ(ioctl(serial.Handle(), TIOCGEXCL, &exclusive), 0);
    EXPECT_NE(exclusive, 0);
    EXPECT_EQ(sink.Lines().last(),
              QStringLiteral("  ") + pty.slavePath() + QStringLiteral(" OPEN"));
}

TEST_F(SerialChannel, ControlBytesPassUnchangedBothWays) {
    // CR, LF, XON, XOFF, ^C, ^Z, ^D and DEL: a cooked line would translate, eat or echo them.
    const TBufferCom bytes{0x0D, 0x0A, 0x11, 0x13, 0x03, 0x1A, 0x04, 0x7F};
    Feed(bytes);
    TBufferCom in(bytes.size());
    EXPECT_EQ(serial.ReadEx(in, 2000), static_cast<int>(bytes.size()));
    EXPECT_EQ(in, bytes);
    EXPECT_TRUE(pty.Receive(1, 200).empty()) << "nothing echoed";

    ASSERT_TRUE(serial.WriteEx(bytes, static_cast<int>(bytes.size())));
    EXPECT_EQ(pty.Receive(bytes.size() + 1, 1000), bytes);
}

struct BadOpenCase {
    const char* name;
    const char* path; // empty: a fresh regular file
    int baudrate;
};

class SerialOpenFailure : public ::testing::TestWithParam<BadOpenCase> {};

TEST_P(SerialOpenFailure, LeavesTheChannelClosed) {
    const BadOpenCase& c = GetParam();
    PtyPair pty;
    ASSERT_TRUE(pty.ok());
    QTemporaryDir dir;
    QString path = QString::fromLatin1(c.path);
    if (path == QLatin1String("<pty>"))
        path = pty.slavePath();
    if (path.isEmpty()) {
        path = dir.filePath(QStringLiteral("plain"));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    RecordingSink sink;
    TSerial serial;
    serial.SetTrafficSink(&sink);
    serial.SetDebug(true);
    serial.SetBaudrate(c.baudrate);
    EXPECT_FALSE(serial.Open(path));
    EXPECT_FALSE(serial.Connected());
    EXPECT_EQ(serial.Handle(), -1);
    ASSERT_FALSE(sink.Lines().isEmpty());
    EXPECT_TRUE(sink.Lines().last().startsWith(QStringLiteral("  ") + path + " Error: "))
        << sink.Lines().last().toStdString();
    EXPECT_FALSE(serial.Write(kAck74));
}

INSTANTIATE_TEST_SUITE_P(Cases, SerialOpenFailure,
                         ::testing::Values(BadOpenCase{"missing", "/dev/no-such-port", 57600},
                                           BadOpenCase{"not_a_terminal", "", 57600},
                                           BadOpenCase{"unknown_speed", "<pty>", 12345}),
                         [](const auto& tp) { return std::string(tp.param.name); });

// The simulator keeps its own descriptor of the line open, so the terminal outlives the channel's
// close; an exclusive hold left on it would refuse the next open to anyone but root.
struct ReleaseCase {
    const char* name;
    int baudrate;    // 12345: configuring fails after the hold was taken
    bool closeAfter; // close an opened channel
};

void PrintTo(const ReleaseCase& c, std::ostream* os) {
    *os << c.name;
}

class SerialExclusiveHold : public ::testing::TestWithParam<ReleaseCase> {};

TEST_P(SerialExclusiveHold, IsReleasedWhenTheChannelLetsGo) {
    const ReleaseCase& c = GetParam();
    PtyPair pty;
    ASSERT_TRUE(pty.ok());
    const int other = ::open(pty.slavePath().toLocal8Bit().constData(), O_RDWR | O_NOCTTY);
    ASSERT_GE(other, 0);
    TSerial serial;
    serial.SetBaudrate(c.baudrate);
    const bool opened = serial.Open(pty.slavePath());
    if (c.closeAfter) {
        ASSERT_TRUE(opened);
        serial.Close();
    }
    int exclusive = -1;
    EXPECT_EQ(ioctl(other, TIOCGEXCL, &exclusive), 0);
    EXPECT_EQ(exclusive, 0);
    serial.SetBaudrate(57600);
    EXPECT_TRUE(serial.Open(pty.slavePath()));
    ::close(other);
}

INSTANTIATE_TEST_SUITE_P(Cases, SerialExclusiveHold,
                         ::testing::Values(ReleaseCase{"closed", 57600, true},
                                           ReleaseCase{"configuring_failed", 12345, false}),
                         [](const auto& tp) { return std::string(tp.param.name); });

TEST_F(SerialChannel, MissingPortErrorLineCarriesTheSystemCode) {
    EXPECT_FALSE(serial.Open(QStringLiteral("/dev/no-such-port")));
    EXPECT_TRUE(sink.Lines().contains(
        QStringLiteral("  /dev/no-such-port Error: 00000002 No such file or directory")));
}

struct ReadCase {
    const char* name;
    TBufferCom input;
    std::vector<TBufferCom> frames;
    int leftover;
    bool resync;
};

class SerialReadFrame : public SerialChannel, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(SerialReadFrame, ReadsFramesAndKeepsTheStreamInStep) {
    const ReadCase& c = GetParam();
    Feed(c.input);
    EXPECT_EQ(ReadAll(), c.frames);
    EXPECT_EQ(serial.BytesIn(), c.leftover);
    EXPECT_EQ(sink.AnyStartsWith(QStringLiteral("  RESYNC")), c.resync);
}

const TBufferCom kLongest = MakeFrame(0x35, TBufferCom(254, 0xA5));

INSTANTIATE_TEST_SUITE_P(
    Cases, SerialReadFrame,
    ::testing::Values(
        ReadCase{"nothing", {}, {}, 0, false}, ReadCase{"one_byte", {0x02}, {}, 1, false},
        ReadCase{"half_frame_dropped_whole", {0x0A, 1, 2, 3, 4, 5}, {}, 0, true},
        ReadCase{"clean_stream",
                 Concat({kAck74, kVersion, kStream}),
                 {kAck74, kVersion, kStream},
                 0,
                 false},
        ReadCase{"longest_frame", kLongest, {kLongest}, 0, false},
        ReadCase{"zero_lengths_skipped", Concat({{0x00, 0x00}, kVersion}), {kVersion}, 0, true},
        ReadCase{"wrong_checksum_skipped",
                 Concat({WrongChecksum(kStream), kVersion, kAck74}),
                 {kVersion, kAck74},
                 0,
                 true},
        ReadCase{"garbage_between_frames",
                 Concat({kAck74, {0x7E, 0x00, 0xC3}, kVersion}),
                 {kAck74, kVersion},
                 0,
                 true}),
    [](const auto& tp) { return std::string(tp.param.name); });

TEST_F(SerialChannel, LateTailDoesNotPutTheNextFrameOutOfStep) {
    const TBufferCom frame = MakeFrame(0x13, {1, 2, 3, 4, 5, 6, 7, 8, 9});
    const TBufferCom head(frame.begin(), frame.begin() + 6);
    const TBufferCom tail(frame.begin() + 6, frame.end());
    Feed(head);
    TBufferCom buf(260);
    EXPECT_FALSE(serial.ReadFrame(buf, 2000, 100));
    Feed(Concat({tail, kVersion}));
    EXPECT_EQ(ReadAll(), std::vector<TBufferCom>{kVersion});
}

TEST_F(SerialChannel, GarbageTricklingInCannotStretchTheRead) {
    // Each 01 announces a 4-byte frame whose tail comes in time but never checks out: without a
    // bound on the whole call, every skipped byte would start a fresh wait for a tail.
    std::atomic<bool> done{false};
    std::thread noise([&] {
        while (!done) {
            pty.Send({0x01});
            std::this_thread::sleep_for(40ms);
        }
    });
    TBufferCom buf(260);
    const auto start = Clock::now();
    EXPECT_FALSE(serial.ReadFrame(buf, 200, 200));
    const auto took = Clock::now() - start;
    done = true;
    noise.join();
    EXPECT_LT(took, 10s) << "the first wait and one tail bound the call";
}

TEST_F(SerialChannel, ReadFrameGrowsAShortBuffer) {
    Feed(kLongest);
    TBufferCom buf;
    ASSERT_TRUE(serial.ReadFrame(buf, 2000));
    EXPECT_EQ(buf, kLongest);
}

TEST_F(SerialChannel, ReadFrameLogsTheIncomingFrame) {
    Feed(kAck74);
    TBufferCom buf(260);
    ASSERT_TRUE(serial.ReadFrame(buf, 2000));
    EXPECT_EQ(sink.Lines().last(), QStringLiteral(" < 02 55 74 FF 35 "));
}

struct WaitCase {
    const char* name;
    TBufferCom input;
    std::vector<std::uint8_t> cmds;
    bool isAck;
    TBufferCom expected; // empty: no match
};

class SerialWaitFrame : public SerialChannel, public ::testing::WithParamInterface<WaitCase> {};

TEST_P(SerialWaitFrame, MatchesOnlyListedValidFrames) {
    const WaitCase& c = GetParam();
    Feed(c.input);
    TBufferCom buf(260, 0xEE);
    const bool found = serial.WaitFrame(buf, c.cmds, c.isAck, 400);
    EXPECT_EQ(found, !c.expected.empty());
    if (found) {
        EXPECT_EQ(FrameOf(buf), c.expected);
    } else {
        EXPECT_EQ(buf, TBufferCom(260, 0xEE)) << "untouched without a match";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SerialWaitFrame,
    ::testing::Values(
        WaitCase{"drops_other_command", Concat({kStream, kVersion}), {0x72}, false, kVersion},
        WaitCase{"ack_matches_acknowledged_command", kAck74, {0x74}, true, kAck74},
        WaitCase{"plain_frame_is_not_an_ack", MakeFrame(0x74), {0x74}, true, {}},
        WaitCase{"ack_is_not_a_plain_frame", kAck74, {0x74}, false, {}},
        WaitCase{"either_listed_code",
                 Concat({MakeFrame(0x31, {0x30}), MakeFrame(0xF3, {0x30})}),
                 {0x30, 0xF3},
                 false,
                 MakeFrame(0xF3, {0x30})},
        WaitCase{"wrong_checksum_never_matches", WrongChecksum(kVersion), {0x72}, false, {}}),
    [](const auto& tp) { return std::string(tp.param.name); });

TEST_F(SerialChannel, WaitFrameListsTheFramesItDrops) {
    Feed(Concat({kStream, kVersion}));
    TBufferCom buf(260);
    ASSERT_TRUE(serial.WaitFrame(buf, {0x72}, false, 2000));
    EXPECT_EQ(sink.Count(QStringLiteral("  DROPPED 05 35 00 10 11 13 ") +
                         QString::fromLatin1("%1 %2 ")
                             .arg(kStream[6], 2, 16, QLatin1Char('0'))
                             .arg(kStream[7], 2, 16, QLatin1Char('0'))
                             .toUpper()),
              1)
        << sink.Lines().join('\n').toStdString();
}

TEST_F(SerialChannel, WritesAndLogsWithinTheBuffer) {
    ASSERT_TRUE(serial.Write(MakeFrame(0xDA)));
    EXPECT_EQ(pty.Receive(4, 2000), (TBufferCom{0x01, 0xDA, 0xFF, 0x25}));
    EXPECT_EQ(sink.Lines().last(), QStringLiteral(" > 01 DA FF 25 "));

    // 0x55 as a length byte would announce 88 bytes; the line holds the one byte written.
    ASSERT_TRUE(serial.WriteChar(0x55));
    EXPECT_EQ(pty.Receive(1, 2000), TBufferCom{0x55});
    EXPECT_EQ(sink.Lines().last(), QStringLiteral(" > 55 "));

    const std::uint8_t raw[] = {0x02, 0x55, 0x11, 0xFF, 0x98};
    ASSERT_TRUE(serial.WriteBuf(raw, 5));
    EXPECT_EQ(pty.Receive(5, 2000), TBufferCom(raw, raw + 5));
}

TEST_F(SerialChannel, WriteExSendsRawBytesOnlyWhenTheBufferHoldsThem) {
    const int linesBefore = static_cast<int>(sink.Lines().size());
    const TBufferCom data{1, 2, 3, 4, 5};
    EXPECT_FALSE(serial.WriteEx(data, 6));
    EXPECT_FALSE(serial.WriteEx(data, -1));
    EXPECT_TRUE(pty.Receive(1, 200).empty());
    ASSERT_TRUE(serial.WriteEx(data, 3));
    EXPECT_EQ(pty.Receive(4, 1000), (TBufferCom{1, 2, 3}));
    EXPECT_EQ(sink.Lines().size(), linesBefore) << "raw writes are not logged";
}

TEST_F(SerialChannel, ReadExReadsRawData) {
    TBufferCom one(1);
    EXPECT_EQ(serial.ReadEx(one, 100), 0) << "nothing queued";

    Feed({0x42});
    EXPECT_EQ(serial.ReadEx(one, 2000), 1);
    EXPECT_EQ(one[0], 0x42);

    // Fewer bytes than asked: returns what came once the line stays quiet for the interval.
    Feed({1, 2, 3});
    TBufferCom big(16);
    EXPECT_EQ(serial.ReadEx(big, 2000), 3);
    EXPECT_EQ(TBufferCom(big.begin(), big.begin() + 3), (TBufferCom{1, 2, 3}));

    // More bytes than asked: the rest stays queued.
    Feed({4, 5, 6, 7, 8});
    TBufferCom three(3);
    EXPECT_EQ(serial.ReadEx(three, 2000), 3);
    EXPECT_EQ(three, (TBufferCom{4, 5, 6}));
    EXPECT_EQ(serial.BytesIn(), 2);
}

// What has come is taken at once: a read that waited for more would wait these out.
TEST_F(SerialChannel, ReadArrivedTakesWhatHasComeAndWaitsForNoMore) {
    serial.Timeouts.ReadIntervalTimeout = 600000;
    serial.Timeouts.ReadTotalTimeoutConstant = 600000;
    TBufferCom big(16);
    EXPECT_EQ(serial.ReadArrived(big, 50), 0) << "nothing queued";
    Feed({1, 2, 3});
    EXPECT_EQ(serial.ReadArrived(big, 2000), 3);
    EXPECT_EQ(TBufferCom(big.begin(), big.begin() + 3), (TBufferCom{1, 2, 3}));
    Feed({4, 5, 6, 7, 8});
    TBufferCom three(3);
    EXPECT_EQ(serial.ReadArrived(three, 2000), 3);
    EXPECT_EQ(three, (TBufferCom{4, 5, 6}));
    EXPECT_EQ(serial.BytesIn(), 2);
}

TEST_F(SerialChannel, ReadExGathersDataArrivingInBursts) {
    serial.Timeouts.ReadIntervalTimeout = 2000;
    std::thread scanner([&] {
        for (std::uint8_t i = 0; i < 4; ++i) {
            pty.Send({i, i, i, i});
            std::this_thread::sleep_for(20ms);
        }
    });
    TBufferCom b(16);
    EXPECT_EQ(serial.ReadEx(b, 5000), 16);
    scanner.join();
    EXPECT_EQ(b, (TBufferCom{0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3}));
}

TEST_F(SerialChannel, PurgeDiscardsQueuedInput) {
    Feed(kVersion);
    serial.Purge();
    EXPECT_EQ(serial.BytesIn(), 0);
    Feed(kAck74);
    serial.PurgeAll();
    EXPECT_EQ(serial.BytesIn(), 0);
    const QStringList lines = sink.Lines();
    EXPECT_TRUE(lines.contains(QStringLiteral("  PURGE")));
    EXPECT_TRUE(lines.contains(QStringLiteral("  PURGE ALL")));
}

// Bytes that a purge discards, or that another reader of the terminal takes, between the reader
// thread's wake and its read leave that read nothing: the device is still there, and the channel
// stays open and goes on reading.
TEST_F(SerialChannel, BytesTakenBeforeTheReaderGetsThemLeaveTheChannelOpen) {
    const int other = ::open(pty.slavePath().toLocal8Bit().constData(),
                             O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    const std::vector<std::pair<const char*, std::function<void()>>> takers = {
        {"purge", [this] { serial.Purge(); }},
        {"another reader",
         [other] {
             std::uint8_t buf[64];
             [[maybe_unused]] const ssize_t n = ::read(other, buf, sizeof buf);
         }},
    };
    for (const auto& [name, take] : takers) {
        SCOPED_TRACE(name);
        // Past the exclusive hold only as root.
        if (other < 0 && std::string(name) == "another reader")
            continue;
        // The scanner streams; the bytes are taken all the while.
        std::atomic<bool> streaming{true};
        std::thread scanner([&] {
            for (int i = 0; i < 3000 && serial.Connected(); ++i) {
                pty.Send(TBufferCom(16, 0x5A));
                std::this_thread::sleep_for(100us);
            }
            streaming = false;
        });
        while (streaming && serial.Connected())
            take();
        scanner.join();
        ASSERT_TRUE(serial.Connected());
        // Still read: what comes next is queued (behind whatever of the stream was left).
        const int before = serial.BytesIn();
        pty.Send(kVersion);
        const auto deadline = Clock::now() + 10s;
        while (serial.BytesIn() < before + static_cast<int>(kVersion.size()) &&
               Clock::now() < deadline)
            std::this_thread::sleep_for(1ms);
        EXPECT_GE(serial.BytesIn(), before + static_cast<int>(kVersion.size()));
    }
    if (other >= 0)
        ::close(other);
}

TEST_F(SerialChannel, CloseAndReopen) {
    serial.Close();
    EXPECT_FALSE(serial.Connected());
    EXPECT_EQ(serial.BytesIn(), 0);
    EXPECT_FALSE(serial.Write(kAck74));
    serial.Close();
    EXPECT_EQ(sink.Count(QStringLiteral("  CLOSED")), 2) << "logged whether or not a port is open";

    ASSERT_TRUE(serial.Open(pty.slavePath()));
    ASSERT_TRUE(serial.Open(pty.slavePath())) << "an open channel reopens";
    Feed(kVersion);
    TBufferCom buf(260);
    ASSERT_TRUE(serial.ReadFrame(buf, 2000));
    EXPECT_EQ(FrameOf(buf), kVersion);
}

// Losing the channel while a reader waits in the middle of a frame: the other end closes, the
// terminal hangs up as an unplugged USB port does (its reads end at once with nothing), or the
// channel is closed.
enum class LossKind { HangUp, TerminalHangUp, Close };

class SerialLoss : public SerialChannel, public ::testing::WithParamInterface<LossKind> {};

TEST_P(SerialLoss, EndsWaitsOnceAndForAll) {
    int other = -1;
    if (GetParam() == LossKind::TerminalHangUp) {
        // Past the exclusive hold, and allowed to hang the terminal up, only as root.
        other = ::open(pty.slavePath().toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (other < 0)
            GTEST_SKIP() << "the terminal cannot be opened a second time here";
    }
    Feed({0x0A, 0x13, 0x01});
    std::thread loser([&] {
        WaitUntilBlocked();
        if (GetParam() == LossKind::HangUp)
            pty.CloseMaster();
        else if (GetParam() == LossKind::TerminalHangUp)
            ioctl(other, TIOCVHANGUP);
        else
            serial.Close();
    });
    TBufferCom buf(260);
    const auto start = Clock::now();
    EXPECT_FALSE(serial.ReadFrame(buf, 30000, 30000));
    EXPECT_LT(Clock::now() - start, 15s) << "the wait ends with the channel, not its time-out";
    loser.join();

    // A hang-up is closed by the reader thread; its last act is the CLOSED line.
    const auto deadline = Clock::now() + 10s;
    while (sink.Count(QStringLiteral("  CLOSED")) == 0 && Clock::now() < deadline)
        std::this_thread::sleep_for(1ms);
    EXPECT_FALSE(serial.Connected());
    EXPECT_EQ(serial.Handle(), -1);
    EXPECT_EQ(serial.BytesIn(), 0);
    EXPECT_FALSE(serial.Write(kAck74));
    EXPECT_EQ(sink.Count(QStringLiteral("  CLOSED")), 1);

    // On the closed channel every read ends with its time-out result.
    EXPECT_FALSE(serial.ReadFrame(buf, 50));
    EXPECT_FALSE(serial.WaitFrame(buf, {0x72}, false, 150));
    EXPECT_EQ(serial.ReadEx(buf, 50), 0);
    if (other >= 0)
        ::close(other);
}

INSTANTIATE_TEST_SUITE_P(Cases, SerialLoss,
                         ::testing::Values(LossKind::HangUp, LossKind::TerminalHangUp,
                                           LossKind::Close),
                         [](const auto& tp) {
                             switch (tp.param) {
                             case LossKind::HangUp:
                                 return "hang_up";
                             case LossKind::TerminalHangUp:
                                 return "terminal_hang_up";
                             case LossKind::Close:
                                 break;
                             }
                             return "close";
                         });

// A wait shorter than one frame read ends on its own time, so a caller that waits in slices
// (and checks a Cancel between them) is not held for a whole read.
TEST_F(SerialChannel, WaitFrameOnASilentLineEndsOnItsOwnTime) {
    // Far from both: the wait's own 100 ms, and a whole read's 20 s.
    serial.Timeouts.WaitFrameReadTimeout = 20000;
    TBufferCom buf(260);
    const auto start = Clock::now();
    EXPECT_FALSE(serial.WaitFrame(buf, {0x72}, false, 100));
    EXPECT_LT(Clock::now() - start, 5000ms);
}

TEST_F(SerialChannel, WaitFrameEndsWhenTheDeviceHangsUp) {
    std::thread loser([&] {
        WaitUntilBlocked();
        pty.CloseMaster();
    });
    TBufferCom buf(260);
    const auto start = Clock::now();
    EXPECT_FALSE(serial.WaitFrame(buf, {0x72}, false, 30000));
    EXPECT_LT(Clock::now() - start, 15s);
    loser.join();
}

} // namespace
