/*
 * Opens a pseudo-terminal pair for the simulator. The slave side is set to raw mode at 57600 baud
 * and its descriptor stays open. The master side is made non-blocking for the simulator's own
 * reads and writes. Open first calls Close, so a second Open replaces the earlier pair. Unread
 * asks the slave how many bytes are still queued, and the destructor releases both descriptors
 * through Close.
 */
#include "sim/PtyPort.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace sim {

PtyPort::~PtyPort() {
    Close();
}

bool PtyPort::Open(std::string* error) {
    // The message is built from errno before Close runs, so the reported error belongs to the step
    // that failed and not to the close calls.
    auto fail = [this, error](const char* step) {
        if (error)
            *error = std::string(step) + ": " + std::strerror(errno);
        Close();
        return false;
    };
    Close();
    master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ < 0)
        return fail("posix_openpt");
    if (grantpt(master_) != 0 || unlockpt(master_) != 0)
        return fail("grantpt/unlockpt");
    char name[128];
    // ptsname_r writes the slave's path into the local buffer. A path longer than 128 bytes makes
    // it fail, which goes through fail like any other step.
    if (ptsname_r(master_, name, sizeof name) != 0)
        return fail("ptsname_r");
    slavePath_ = name;
    slave_ = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (slave_ < 0)
        return fail("open slave");
    termios tio{};
    if (tcgetattr(slave_, &tio) != 0)
        return fail("tcgetattr");
    cfmakeraw(&tio);
    cfsetispeed(&tio, B57600);
    cfsetospeed(&tio, B57600);
    if (tcsetattr(slave_, TCSANOW, &tio) != 0)
        return fail("tcsetattr");
    // Only the master is non-blocking; the slave keeps its default blocking mode.
    const int flags = fcntl(master_, F_GETFL);
    if (flags < 0 || fcntl(master_, F_SETFL, flags | O_NONBLOCK) != 0)
        return fail("fcntl");
    return true;
}

int PtyPort::Unread() const {
    int n = 0;
    // Reports 0 both when the port is closed and when the ioctl fails.
    if (slave_ < 0 || ioctl(slave_, FIONREAD, &n) != 0)
        return 0;
    return n;
}

void PtyPort::Close() {
    if (slave_ >= 0)
        ::close(slave_);
    if (master_ >= 0)
        ::close(master_);
    // Resetting both to -1 makes later Close calls, including the destructor's, do nothing.
    slave_ = master_ = -1;
}

} // namespace sim
