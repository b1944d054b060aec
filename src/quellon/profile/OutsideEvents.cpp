/*
 * Queues listener calls grouped by changed entry and makes them later in the order they were
 * added. beginEntry opens a group and the add methods append to the last one, so beginEntry must
 * come first: back() on an empty vector is undefined. An add method sets one listener reference of
 * its Call, and deliverEntry picks the method to call by the first one set.
 */
#include "quellon/profile/OutsideEvents.hpp"

#include <iterator>
#include <utility>

void OutsideEvents::beginEntry() {
    entries_.emplace_back();
}

void OutsideEvents::addPropertyCall(XPropertyChangeListenerRef listener,
                                    const PropertyChangeEvent& event) {
    entries_.back().push_back(Call{std::move(listener), {}, {}, event});
}

void OutsideEvents::addEntryCall(XEntryChangeListenerRef listener,
                                 const PropertyChangeEvent& event) {
    entries_.back().push_back(Call{{}, std::move(listener), {}, event});
}

void OutsideEvents::addModifyCall(XModifyListenerRef listener) {
    entries_.back().push_back(Call{{}, {}, std::move(listener), {}});
}

void OutsideEvents::append(OutsideEvents&& other) {
    entries_.insert(entries_.end(), std::make_move_iterator(other.entries_.begin()),
                    std::make_move_iterator(other.entries_.end()));
    // The moved-from groups would still count as entries, so they are dropped and other ends up
    // empty.
    other.entries_.clear();
}

std::size_t OutsideEvents::deliver(const XInterfaceRef& source,
                                   const std::function<bool()>& goOn) const {
    EventObject modified;
    modified.Source = source;
    std::size_t begun = 0;
    for (const std::vector<Call>& calls : entries_) {
        if (!goOn()) {
            break;
        }
        // Counted before its calls are made, so an entry cut short by an exception is in the
        // answer too.
        ++begun;
        try {
            deliverEntry(calls, modified);
        } catch (...) {
            // Dropped: the change is in the model already, and the entries after it are still told.
        }
    }
    return begun;
}

void OutsideEvents::deliverEntry(const std::vector<Call>& calls, const EventObject& modified) {
    for (const Call& call : calls) {
        if (call.property.is()) {
            call.property->propertyChange(call.event);
        } else if (call.entry.is()) {
            call.entry->entryChange(call.event);
        } else {
            call.modify->modified(modified);
        }
    }
}
