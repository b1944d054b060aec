/// \file
/// vos::OGuard holds a mutex from its construction to the end of its scope, also when an exception
/// passes. It lives on the stack of the thread that took the lock.
#pragma once

#include "quellon/runtime/IMutex.hpp"

namespace vos {

/// Holds a mutex for its scope.
class OGuard {
public:
    /// Takes mutex, waiting as long as needed; the end of the scope releases it.
    explicit OGuard(IMutex& mutex)
        : mutex_(mutex) {
        mutex_.acquire();
    }
    /// As the reference form; mutex must not be null.
    explicit OGuard(IMutex* mutex)
        : OGuard(*mutex) {}
    OGuard(const OGuard&) = delete;
    OGuard& operator=(const OGuard&) = delete;
    ~OGuard() { mutex_.release(); }

private:
    IMutex& mutex_;
};

} // namespace vos
