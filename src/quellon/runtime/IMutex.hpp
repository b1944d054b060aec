/// \file
/// vos::IMutex is the lock side that guards and listener containers are built on. Implementations
/// decide whether the lock is re-entrant; OMutex is.
#pragma once

#include "quellon/runtime/RuntimeApi.hpp"

namespace vos {

/// The lock side of a mutex, on which guards and listener containers are built.
class QUELLON_RUNTIME_API IMutex {
public:
    /// Blocks until the calling thread holds the lock.
    virtual void acquire() = 0;
    /// Gives up one hold of the calling thread.
    virtual void release() = 0;
    /// Takes the lock when that is possible without waiting; answers whether it did.
    [[nodiscard]] virtual bool tryToAcquire() = 0;

protected:
    IMutex() = default;
    IMutex(const IMutex&) = delete;
    IMutex& operator=(const IMutex&) = delete;
    ~IMutex() = default;
};

} // namespace vos
