// Faults of the disk for the tests of the saves. A data folder that cannot take another byte,
// made without privileges: while a FullDisk lives, this process may not grow any file (writes
// fail as on a full disk), whoever runs the tests. A Gate holds the writer thread.
#pragma once

#include <signal.h>
#include <sys/resource.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>

namespace test_faults {

class FullDisk {
public:
    FullDisk() {
        if (::getrlimit(RLIMIT_FSIZE, &saved_) != 0) throw std::runtime_error("getrlimit");
        // Past the limit a write fails with EFBIG instead of the process being stopped.
        previous_ = ::signal(SIGXFSZ, SIG_IGN);
        rlimit none = saved_;
        none.rlim_cur = 0;
        if (::setrlimit(RLIMIT_FSIZE, &none) != 0) throw std::runtime_error("setrlimit");
    }
    ~FullDisk() {
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        ::signal(SIGXFSZ, previous_);
    }
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;

private:
    rlimit saved_{};
    void (*previous_)(int) = SIG_DFL;
};

// A gate the writing thread waits at until the test opens it. A thread that waited in vain for
// a long time goes on and is counted, so a test whose main thread waits on the writer fails
// instead of hanging.
class Gate {
public:
    void Wait() {
        std::unique_lock lock(m_);
        ++arrived_;
        seen_.notify_all();
        if (!cv_.wait_for(lock, std::chrono::seconds(20), [&] { return open_; })) ++gaveUp_;
    }
    void Open() {
        std::lock_guard lock(m_);
        open_ = true;
        cv_.notify_all();
    }
    void AwaitArrival() {
        std::unique_lock lock(m_);
        seen_.wait(lock, [&] { return arrived_ > 0; });
    }
    int GaveUp() {
        std::lock_guard lock(m_);
        return gaveUp_;
    }

private:
    std::mutex m_;
    std::condition_variable cv_, seen_;
    bool open_ = false;
    int arrived_ = 0;
    int gaveUp_ = 0;
};

}  // namespace test_faults
