/*
 * Keeps the registrations in a vector that is never altered once published: adding and removing
 * copy it and swap the pointer under the mutex, so a delivery can walk its older snapshot
 * unlocked. The entries are shared between old and new vectors, which lets a removed flag reach
 * deliveries already under way. disposeAndClear detaches the whole vector and calls the listeners
 * after its own guard has ended.
 */
#include "quellon/runtime/OInterfaceContainerHelper.hpp"

#include "quellon/runtime/OGuard.hpp"
#include "quellon/runtime/XEventListener.hpp"

#include <exception>

namespace usr {

OInterfaceContainerHelper::OInterfaceContainerHelper(vos::IMutex& mutex)
    : mutex_(mutex)
    , entries_(std::make_shared<const Entries>()) {}

OInterfaceContainerHelper::~OInterfaceContainerHelper() = default;

std::size_t OInterfaceContainerHelper::addInterface(const XInterfaceRef& listener) {
    const vos::OGuard guard(mutex_);
    if (!listener.is()) {
        return entries_->size();
    }
    auto grown = std::make_shared<Entries>(*entries_);
    grown->push_back(std::make_shared<Entry>(listener));
    entries_ = std::move(grown);
    return entries_->size();
}

std::size_t OInterfaceContainerHelper::removeInterface(const XInterfaceRef& listener) {
    const vos::OGuard guard(mutex_);
    for (std::size_t index = 0; index < entries_->size(); ++index) {
        const std::shared_ptr<Entry>& entry = (*entries_)[index];
        // Compares the pointers as stored, so a different interface pointer of the same object
        // does not match. With A, B, A registered, removing A leaves B, A.
        if (entry->listener.get() == listener.get()) {
            // Must come before the swap below: entry refers into the old vector, which may be
            // freed once entries_ is replaced.
            entry->removed.store(true, std::memory_order_release);
            auto shrunk = std::make_shared<Entries>(*entries_);
            shrunk->erase(shrunk->begin() + static_cast<std::ptrdiff_t>(index));
            entries_ = std::move(shrunk);
            break;
        }
    }
    return entries_->size();
}

std::size_t OInterfaceContainerHelper::getLength() const {
    const vos::OGuard guard(mutex_);
    return entries_->size();
}

Sequence<XInterfaceRef> OInterfaceContainerHelper::getElements() const {
    const std::shared_ptr<const Entries> current = snapshot();
    Sequence<XInterfaceRef> elements(Usr_XInterface_getReflection(), current->size());
    for (std::size_t index = 0; index < current->size(); ++index) {
        elements[index] = (*current)[index]->listener;
    }
    return elements;
}

std::shared_ptr<const OInterfaceContainerHelper::Entries>
OInterfaceContainerHelper::snapshot() const {
    const vos::OGuard guard(mutex_);
    return entries_;
}

void OInterfaceContainerHelper::disposeAndClear(const EventObject& event) {
    std::shared_ptr<const Entries> taken;
    {
        const vos::OGuard guard(mutex_);
        // Swap and flags share one hold of the mutex, so no other thread sees the group emptied
        // but its entries unflagged. A listener added from a disposing call lands in the new
        // vector and is not told of this event.
        taken = std::exchange(entries_, std::make_shared<const Entries>());
        for (const std::shared_ptr<Entry>& entry : *taken) {
            entry->removed.store(true, std::memory_order_release);
        }
    }
    std::exception_ptr first;
    for (const std::shared_ptr<Entry>& entry : *taken) {
        const XEventListenerRef listener(entry->listener, USR_QUERY);
        if (!listener.is()) {
            continue;
        }
        try {
            listener->disposing(event);
        } catch (...) {
            if (!first) {
                first = std::current_exception();
            }
        }
    }
    if (first) {
        std::rethrow_exception(first);
    }
}

} // namespace usr
