/// \file
/// XEntryChangeListener is the extension interface of a property change listener (found with
/// queryInterface) that wants every event of a section it listens to named after the changed
/// entry. Implementations do their own locking.
#pragma once

#include "quellon/runtime/PropertyChangeEvent.hpp"
#include "quellon/runtime/Reference.hpp"
#include "quellon/runtime/Usr_XInterface.hpp"

/// The identifier of XEntryChangeListener, for queryInterface and `Reference(source, USR_QUERY)`.
[[nodiscard]] inline Uik XEntryChangeListener_getSmartUik() {
    return Uik{1004};
}

/// The extension interface of a property change listener registered under a section's name:
/// when the listener offers it, each change of an entry of that section reaches it through
/// entryChange, with the event whose property name is section + "/" + entry, instead of through
/// propertyChange with the section's event. Events of listeners registered under an entry's name,
/// and listeners without this interface, are unchanged. Called when and where propertyChange
/// would be.
class XEntryChangeListener : public Usr_XInterface {
public:
    /// The identifier of this interface (XEntryChangeListener_getSmartUik).
    [[nodiscard]] static Uik getSmartUik() { return XEntryChangeListener_getSmartUik(); }

    /// Called once per change of an entry of the section, in place of propertyChange; the event
    /// is the one a listener of section + "/" + entry receives.
    virtual void entryChange(const PropertyChangeEvent& event) = 0;
};

/// A counted reference to a XEntryChangeListener.
using XEntryChangeListenerRef = Reference<XEntryChangeListener>;
