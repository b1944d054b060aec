/*
 * Forwards locking to a std::recursive_mutex, and builds the shared instance on the first
 * getGlobalMutex() call.
 */
#include "quellon/runtime/OMutex.hpp"

namespace vos {

OMutex::~OMutex() = default;

void OMutex::acquire() {
    mutex_.lock();
}

void OMutex::release() {
    mutex_.unlock();
}

bool OMutex::tryToAcquire() {
    return mutex_.try_lock();
}

OMutex& OMutex::getGlobalMutex() {
    static OMutex global;
    return global;
}

} // namespace vos
