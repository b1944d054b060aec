/// \file
/// XEventListener is the base of every listener: it is told when the object it listens to goes
/// away. Implementations do their own locking.
#pragma once

#include "quellon/runtime/EventObject.hpp"
#include "quellon/runtime/InterfaceReferences.hpp"
#include "quellon/runtime/RuntimeApi.hpp"
#include "quellon/runtime/Usr_XInterface.hpp"

/// The identifier of XEventListener, for queryInterface and `Reference(source, USR_QUERY)`.
[[nodiscard]] inline Uik XEventListener_getSmartUik() {
    return Uik{12};
}
/// The type record of XEventListener, the same object for the whole process.
[[nodiscard]] QUELLON_RUNTIME_API const usr::Reflection* XEventListener_getReflection();

/// The base of every listener: disposing() tells it that the object it listens to goes away.
class QUELLON_RUNTIME_API XEventListener : public Usr_XInterface {
public:
    /// The identifier of this interface (XEventListener_getSmartUik).
    [[nodiscard]] static Uik getSmartUik() { return XEventListener_getSmartUik(); }

    /// The source of the event is going away; the listener should drop its references to it.
    virtual void disposing(const EventObject& event) = 0;
};
