/// \file
/// vos::OClearableGuard holds a mutex like OGuard but can let it go before the end of its scope
/// with clear(). It lives on the stack of the thread that took the lock.
#pragma once

#include "quellon/runtime/IMutex.hpp"

namespace vos {

/// Holds a mutex until clear() or the end of its scope.
class OClearableGuard {
public:
    /// Takes mutex, waiting as long as needed.
    explicit OClearableGuard(IMutex& mutex)
        : mutex_(&mutex) {
        mutex_->acquire();
    }
    /// As the reference form; mutex must not be null.
    explicit OClearableGuard(IMutex* mutex)
        : OClearableGuard(*mutex) {}
    OClearableGuard(const OClearableGuard&) = delete;
    OClearableGuard& operator=(const OClearableGuard&) = delete;
    ~OClearableGuard() { clear(); }

    /// Releases the mutex now; later calls do nothing.
    void clear() {
        if (mutex_) {
            mutex_->release();
            mutex_ = nullptr;
        }
    }

private:
    IMutex* mutex_;
};

} // namespace vos
