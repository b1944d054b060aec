/*
 * Walks the listener entries of a container snapshot, passing over those flagged as removed by the
 * time the walk reaches them.
 */
#include "component/runtime/OInterfaceIteratorHelper.hpp"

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
    skipRemoved();
    return position_ < entries_->size();
}

// Tests the flags again, so an entry removed after hasMoreElements answered true is skipped; null
// can therefore follow a true answer.
Usr_XInterface* OInterfaceIteratorHelper::next() {
    skipRemoved();
    if (position_ >= entries_->size()) {
        return nullptr;
    }
    return (*entries_)[position_++]->listener.get();
}

} // namespace usr
