// USB plug events reaching the channel through a scripted device monitor.
#include "link/TSerial.h"
#include "tests/link/PtyPair.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// Stands in for the device monitor. Start does not watch devices; it stores the handler the
// channel passes in the fixture's slot and reports success. Each test then fires plug events by
// calling that stored handler directly.
class FakeMonitor : public DeviceMonitor {
public:
    explicit FakeMonitor(Handler* slot) : slot_(slot) {}
    bool Start(Handler handler) override {
        *slot_ = std::move(handler);
        return true;
    }

private:
    // Not owned here: it points at the fixture's deliver member.
    Handler* slot_;
};

// Builds the property map of one udev event. The vendor and model IDs decide whether the channel
// reacts at all, and DEVNAME is the device node it compares with its open port.
UdevProperties Event(const char* action, const char* vid, const char* pid, const QString& node) {
    return {{QStringLiteral("ACTION"), QString::fromLatin1(action)},
            {QStringLiteral("ID_VENDOR_ID"), QString::fromLatin1(vid)},
            {QStringLiteral("ID_MODEL_ID"), QString::fromLatin1(pid)},
            {QStringLiteral("DEVNAME"), node}};
}

class UsbNotifications : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(pty.ok());
        // USBRegister must succeed. Through FakeMonitor::Start it leaves the channel's handler in
        // deliver, which every test below calls.
        ASSERT_TRUE(serial.USBRegister(std::make_unique<FakeMonitor>(&deliver)));
        serial.OnUSBArrival = [this](TSerial&) { ++arrivals; };
        // Records Connected() at the moment the callback runs, so a test can tell whether the port
        // was closed before the announcement or after it.
        serial.OnUSBRemove = [this](TSerial& s) {
            ++removals;
            connectedAtRemove = s.Connected();
        };
    }

    PtyPair pty;
    TSerial serial;
    DeviceMonitor::Handler deliver;
    int arrivals = 0;
    int removals = 0;
    // Starts true, so only a remove callback that finds the port already closed makes it false.
    bool connectedAtRemove = true;
};

// An accepted arrival records the device's IDs and fires OnUSBArrival once, but opens no port.
TEST_F(UsbNotifications, ArrivalOfAListedDeviceIsAnnouncedButOpensNothing) {
    deliver(Event("add", "2956", "2015", QStringLiteral("/dev/ttyACM0")));
    EXPECT_EQ(arrivals, 1);
    EXPECT_EQ(serial.cVID(), QStringLiteral("2956"));
    EXPECT_EQ(serial.CPID(), QStringLiteral("2015"));
    EXPECT_FALSE(serial.Connected());
}

// The arrival differs from the accepted pair only in its vendor ID, and the removal only in its
// model ID, so both IDs must match. Neither event is counted, no IDs are recorded and the open
// port stays open.
TEST_F(UsbNotifications, UnlistedDevicesAreIgnored) {
    ASSERT_TRUE(serial.Open(pty.slavePath()));
    deliver(Event("add", "1234", "2015", QStringLiteral("/dev/ttyACM0")));
    deliver(Event("remove", "2956", "5678", pty.slavePath()));
    EXPECT_EQ(arrivals, 0);
    EXPECT_EQ(removals, 0);
    EXPECT_TRUE(serial.cVID().isEmpty());
    EXPECT_TRUE(serial.Connected());
}

TEST_F(UsbNotifications, RemovalOfTheOpenPortClosesItThenAnnounces) {
    ASSERT_TRUE(serial.Open(pty.slavePath()));
    deliver(Event("remove", "2956", "2015", pty.slavePath()));
    EXPECT_FALSE(serial.Connected());
    EXPECT_EQ(removals, 1);
    EXPECT_FALSE(connectedAtRemove);
}

// A listed device whose node is not the open port still has its IDs recorded. Its removal neither
// closes the port nor fires OnUSBRemove.
TEST_F(UsbNotifications, RemovalOfAnotherScannerLeavesTheOpenPortAlone) {
    ASSERT_TRUE(serial.Open(pty.slavePath()));
    deliver(Event("remove", "0461", "0033", QStringLiteral("/dev/ttyACM7")));
    EXPECT_TRUE(serial.Connected());
    EXPECT_EQ(removals, 0);
    EXPECT_EQ(serial.cVID(), QStringLiteral("0461"));
}

// The port is opened through a symbolic link while the event names the real node, so the
// comparison has to see through the link. Here 2956 with 2001 is accepted too.
TEST_F(UsbNotifications, PortOpenedThroughALinkIsKnownByItsDeviceNode) {
    QTemporaryDir dir;
    const QString link = dir.filePath(QStringLiteral("scanner"));
    ASSERT_TRUE(QFile::link(pty.slavePath(), link));
    ASSERT_TRUE(serial.Open(link));
    deliver(Event("remove", "2956", "2001", pty.slavePath()));
    EXPECT_FALSE(serial.Connected());
    EXPECT_EQ(removals, 1);
}

// An exception thrown by a callback must not escape the delivered handler.
TEST_F(UsbNotifications, HandlerFailuresStayInside) {
    serial.OnUSBArrival = [](TSerial&) { throw std::runtime_error("handler failed"); };
    EXPECT_NO_THROW(deliver(Event("add", "2956", "2015", QStringLiteral("/dev/ttyACM0"))));
}

// An existing path in the environment variable comes first in Portas(), and a path that does not
// exist is left out. The variable is unset at the end so it does not reach other tests.
TEST(PortSearchEnvironment, ScannerPortVariableAddsAnExistingPath) {
    PtyPair pty;
    ASSERT_TRUE(pty.ok());
    TSerial serial;
    qputenv("MOTRIX3_SCANNER_PORT", pty.slavePath().toLocal8Bit());
    serial.BuscaPortas();
    ASSERT_FALSE(serial.Portas().isEmpty());
    EXPECT_EQ(serial.Portas().first(), pty.slavePath());

    qputenv("MOTRIX3_SCANNER_PORT", "/dev/no-such-port");
    serial.BuscaPortas();
    EXPECT_FALSE(serial.Portas().contains(QStringLiteral("/dev/no-such-port")));
    qunsetenv("MOTRIX3_SCANNER_PORT");
}

} // namespace
