// OutsideEvents holds the listener calls that report outside changes, made under the registry's
// and the cache's mutexes (which listeners, which events) and carried out later, when the
// deliverer holds no lock of the library: on the watcher thread, or on the application's thread
// from a watch's queue. For each changed entry, in order: its property change calls, then its
// modify calls. Owned by value by whoever delivers it; not locked.
#pragma once

#include "quellon/runtime/EventObject.hpp"
#include "quellon/runtime/InterfaceReferences.hpp"
#include "quellon/runtime/PropertyChangeEvent.hpp"
#include "quellon/runtime/XEntryChangeListener.hpp"
#include "quellon/runtime/XModifyListener.hpp"
#include "quellon/runtime/XPropertyChangeListener.hpp"

#include <cstddef>
#include <functional>
#include <vector>

class OutsideEvents {
public:
    /// Starts the calls of the next changed entry.
    void beginEntry();
    /// Adds the call of listener's propertyChange with event to the current entry.
    void addPropertyCall(XPropertyChangeListenerRef listener, const PropertyChangeEvent& event);
    /// Adds the call of listener's entryChange with event to the current entry.
    void addEntryCall(XEntryChangeListenerRef listener, const PropertyChangeEvent& event);
    /// Adds the call of listener's modified to the current entry.
    void addModifyCall(XModifyListenerRef listener);
    /// Appends other's entries after these.
    void append(OutsideEvents&& other);

    /// The number of changed entries held.
    [[nodiscard]] std::size_t entries() const { return entries_.size(); }
    [[nodiscard]] bool empty() const { return entries_.empty(); }

    /// Makes the calls in order while goOn() answers true before each entry; a modify call's
    /// event has source as its source. A listener's exception ends the calls of its entry only.
    /// Answers the number of entries begun.
    std::size_t deliver(const XInterfaceRef& source, const std::function<bool()>& goOn) const;

private:
    struct Call {
        XPropertyChangeListenerRef property;
        XEntryChangeListenerRef entry;
        XModifyListenerRef modify;
        PropertyChangeEvent event;
    };

    /// Makes one entry's calls in order.
    static void deliverEntry(const std::vector<Call>& calls, const EventObject& modified);

    std::vector<std::vector<Call>> entries_;
};
