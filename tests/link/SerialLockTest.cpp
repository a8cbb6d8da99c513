// The channel lock between threads, and on the main thread while the holder needs it.
#include "link/TSerial.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <atomic>
#include <chrono>
#include <future>
#include <thread>

namespace {

using namespace std::chrono_literals;

// Holds the lock on its own thread until released.
class Holder {
public:
    // Starts a thread that takes the lock and then waits on release_; the constructor waits until
    // the lock is taken, so each test begins with the lock already held by another thread.
    explicit Holder(TSerial& serial) : serial_(serial) {
        std::promise<void> taken;
        auto f = taken.get_future();
        thread_ = std::thread([this, p = std::move(taken)]() mutable {
            serial_.Lock();
            p.set_value();
            // released_ is set before Unlock, so any thread that gets the lock after this holder
            // reads true from released().
            release_.get_future().wait();
            released_ = true;
            serial_.Unlock();
        });
        f.wait();
    }
    ~Holder() { Release(); }
    void Release() {
        // The joinable check makes a second call, such as the destructor after an explicit
        // Release, do nothing; setting the promise twice would throw.
        if (thread_.joinable()) {
            release_.set_value();
            thread_.join();
        }
    }
    bool released() const { return released_; }

private:
    TSerial& serial_;
    std::promise<void> release_;
    std::atomic<bool> released_{false};
    std::thread thread_;
};

TEST(SerialLock, TimedWaitFailsWhileAnotherThreadHoldsIt) {
    TSerial serial;
    Holder holder(serial);
    bool workerResult = true;
    // The lock is tried once from a third thread and once from the main thread; both give up after
    // 50 ms while the holder keeps it.
    std::thread worker([&] { workerResult = serial.WaitForLock(50); });
    worker.join();
    EXPECT_FALSE(workerResult);
    EXPECT_FALSE(serial.WaitForLock(50)) << "main thread";
}

TEST(SerialLock, LockReturnsOnlyAfterTheHolderUnlocks) {
    TSerial serial;
    Holder holder(serial);
    std::atomic<bool> sawRelease{false};
    std::thread waiter([&] {
        serial.Lock();
        sawRelease = holder.released();
        serial.Unlock();
    });
    // Released only once the waiter is blocked on the lock.
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    // Poll until the waiter is counted as blocked, so the release happens while it waits, not
    // before.
    while (serial.Blocked() == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(1ms);
    EXPECT_EQ(serial.Blocked(), 1);
    holder.Release();
    waiter.join();
    EXPECT_TRUE(sawRelease);
    EXPECT_TRUE(serial.WaitForLock(1000)) << "free again";
    serial.Unlock();
}

TEST(SerialLock, MainThreadServesTheHoldersBlockingCallWhileWaiting) {
    TSerial serial;
    QObject receiver;
    std::atomic<bool> served{false};
    std::promise<void> taken;
    std::thread holder([&] {
        serial.Lock();
        taken.set_value();
        // This call returns only after the main thread runs the lambda. So the test passes only if
        // WaitForLock handles the main thread's events while it waits; otherwise both sides stall
        // until the 20 s time-out.
        QMetaObject::invokeMethod(
            &receiver, [&] { served = true; }, Qt::BlockingQueuedConnection);
        serial.Unlock();
    });
    taken.get_future().wait();
    const bool got = serial.WaitForLock(20000);
    if (!got)
        QCoreApplication::processEvents(); // let the holder finish rather than hang
    holder.join();
    EXPECT_TRUE(got);
    EXPECT_TRUE(served);
    serial.Unlock();
}

} // namespace
