/*
 * Turns SIGTERM into a Qt signal through a socket pair. The handler writes one byte to one end. A
 * QSocketNotifier on the other end drains the socket in the event loop and emits Requested. Only
 * one TerminationRequest can hold the handler at a time. QuitOnTermination hooks Requested to
 * cancel recording downloads and exit the loop.
 */
#include "shell/TerminationRequest.h"

#include "recorder/io/RecordingDownload.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The write end used by the handler; -1 means no handler is installed, and any other value refuses
// a second instance.
volatile std::sig_atomic_t gWriteFd = -1;
struct sigaction gPrevious {};

extern "C" void OnSigterm(int) {
    // errno is saved and restored so that the interrupted code never sees the write's errno.
    const int saved = errno;
    const char byte = 1;
    // Non-blocking: a full socket already holds a request.
    [[maybe_unused]] const ssize_t n = ::write(gWriteFd, &byte, 1);
    errno = saved;
}

} // namespace

TerminationRequest::TerminationRequest(QObject* parent) : QObject(parent) {
    if (gWriteFd != -1 ||
        ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, FFds) != 0) {
        qWarning("SIGTERM is not handled: %s",
                 gWriteFd != -1 ? "already handled" : strerror(errno));
        return;
    }
    gWriteFd = FFds[0];
    struct sigaction action {};
    action.sa_handler = OnSigterm;
    sigemptyset(&action.sa_mask);
    // SA_RESTART resumes system calls interrupted by the signal instead of failing them with
    // EINTR.
    action.sa_flags = SA_RESTART;
    if (::sigaction(SIGTERM, &action, &gPrevious) != 0) {
        qWarning("SIGTERM is not handled: %s", strerror(errno));
        // Everything is undone, leaving FNotifier null so that the destructor does nothing.
        gWriteFd = -1;
        ::close(FFds[0]);
        ::close(FFds[1]);
        FFds[0] = FFds[1] = -1;
        return;
    }
    FNotifier = new QSocketNotifier(FFds[1], QSocketNotifier::Read, this);
    connect(FNotifier, &QSocketNotifier::activated, this, &TerminationRequest::Drain);
}

TerminationRequest::~TerminationRequest() {
    if (FNotifier == nullptr)
        return;
    ::sigaction(SIGTERM, &gPrevious, nullptr);
    gWriteFd = -1;
    delete FNotifier;
    ::close(FFds[0]);
    ::close(FFds[1]);
}

void TerminationRequest::Drain() {
    char bytes[64];
    bool any = false;
    // Reads until the non-blocking socket is empty, so several signals that arrive together give
    // one Requested.
    while (::read(FFds[1], bytes, sizeof bytes) > 0)
        any = true;
    if (any)
        Q_EMIT Requested();
}

void QuitOnTermination(TerminationRequest& request, std::function<void()> noted) {
    // request is the connection's context, so the lambda goes with it; noted runs before downloads
    // are cancelled.
    QObject::connect(&request, &TerminationRequest::Requested, &request,
                     [noted = std::move(noted)] {
                         if (noted)
                             noted();
                         // A download at the line's rate could outlast any shut-down's wait.
                         RecordingDownload::CancelForShutdown();
                         QCoreApplication::exit(0);
                     });
    // The shut-down belongs to the request that asked for it.
    QObject::connect(&request, &QObject::destroyed, [] { RecordingDownload::ShutdownOver(); });
}
