// vos::OGuard holds a mutex from its construction to the end of its scope, also when an exception
// passes. It lives on the stack of the thread that took the lock.
#pragma once

#include "runtime/IMutex.hpp"

namespace vos {

class OGuard {
public:
    explicit OGuard(IMutex& mutex)
        : mutex_(mutex) {
        mutex_.acquire();
    }
    explicit OGuard(IMutex* mutex)
        : OGuard(*mutex) {}
    OGuard(const OGuard&) = delete;
    OGuard& operator=(const OGuard&) = delete;
    ~OGuard() { mutex_.release(); }

private:
    IMutex& mutex_;
};

} // namespace vos
