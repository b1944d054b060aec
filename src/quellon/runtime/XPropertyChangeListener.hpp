/// \file
/// XPropertyChangeListener is told about changes of the properties it registered for.
/// Implementations do their own locking.
#pragma once

#include "quellon/runtime/PropertyChangeEvent.hpp"
#include "quellon/runtime/RuntimeApi.hpp"
#include "quellon/runtime/Usr_XInterface.hpp"
#include "quellon/runtime/XEventListener.hpp"

/// The identifier of XPropertyChangeListener, for queryInterface and `Reference(source,
/// USR_QUERY)`.
[[nodiscard]] inline Uik XPropertyChangeListener_getSmartUik() {
    return Uik{13};
}
/// The type record of XPropertyChangeListener, the same object for the whole process.
[[nodiscard]] QUELLON_RUNTIME_API const usr::Reflection* XPropertyChangeListener_getReflection();

/// Told about the changes of the entries it was registered for
/// (XConfigManager::addPropertyChangeListener). For a change made through the manager,
/// propertyChange() is called on the writing thread, after the profile was changed in memory,
/// while that thread holds the registry's lock: it may call back into the manager and its keys on
/// that thread, but must not wait for another thread that uses them. An exception it raises ends
/// the delivery and passes to the writer. For a change that another process saved (XProfileWatch)
/// it is called with no lock of the library held, on the watcher thread or in
/// XWatchQueue::dispatch; an exception it raises then ends the events of that entry only.
class QUELLON_RUNTIME_API XPropertyChangeListener : public XEventListener {
public:
    /// The identifier of this interface (XPropertyChangeListener_getSmartUik).
    [[nodiscard]] static Uik getSmartUik() { return XPropertyChangeListener_getSmartUik(); }

    /// Called once per change of an entry it was registered for; see PropertyChangeEvent for what
    /// the event holds.
    virtual void propertyChange(const PropertyChangeEvent& event) = 0;
};
