#include "quellon/runtime/WeakAnchor.hpp"

#include "quellon/runtime/OWeakObject.hpp"

namespace usr {

void WeakAnchor::acquire() noexcept {
    count_.fetch_add(1, std::memory_order_relaxed);
}

void WeakAnchor::release() noexcept {
    if (count_.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        delete this;
    }
}

XInterfaceRef WeakAnchor::upgrade() {
    const std::lock_guard<std::mutex> lock(mutex_);
    // While object_ is set under this lock the object has not been deleted: its last release
    // clears the anchor under the same lock before deleting. tryAcquire fails once the count has
    // reached zero, so an object on its way out is never handed out again.
    if (object_ == nullptr || !object_->tryAcquire()) {
        return XInterfaceRef();
    }
    return XInterfaceRef::adopt(static_cast<XWeak*>(object_));
}

void WeakAnchor::clear() noexcept {
    const std::lock_guard<std::mutex> lock(mutex_);
    object_ = nullptr;
}

} // namespace usr
