// A data folder that cannot take another byte, made without privileges: while a FullDisk lives,
// this process may not grow any file (writes fail as on a full disk), whoever runs the tests.
#pragma once

#include <signal.h>
#include <sys/resource.h>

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

}  // namespace test_faults
