/*
 * Walks a fixed snapshot by index and tests each entry's shared removed flag on the way, so
 * removals show during the walk but additions do not.
 */
#include "quellon/runtime/OInterfaceIteratorHelper.hpp"

#include <utility>

namespace usr {

OInterfaceIteratorHelper::OInterfaceIteratorHelper(OInterfaceContainerHelper& container)
    : entries_(container.snapshot()) {}

OInterfaceIteratorHelper::~OInterfaceIteratorHelper() = default;

void OInterfaceIteratorHelper::skipRemoved() {
    while (position_ < entries_->size() &&
           (*entries_)[position_]->removed.load(std::memory_order_acquire)) {
        ++position_;
    }
}

bool OInterfaceIteratorHelper::hasMoreElements() {
    if (!held_) {
        skipRemoved();
    }
    held_ = position_ < entries_->size();
    return held_;
}

Usr_XInterface* OInterfaceIteratorHelper::next() {
    // A listener promised by hasMoreElements() skips the flag test; the exchange uses up that
    // promise, so the following call tests again.
    if (!std::exchange(held_, false)) {
        skipRemoved();
    }
    if (position_ >= entries_->size()) {
        return nullptr;
    }
    return (*entries_)[position_++]->listener.get();
}

} // namespace usr
