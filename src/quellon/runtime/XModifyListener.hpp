/// \file
/// XModifyListener is told that the object it listens to was modified.
/// Implementations do their own locking.
#pragma once

#include "quellon/runtime/RuntimeApi.hpp"
#include "quellon/runtime/Usr_XInterface.hpp"
#include "quellon/runtime/XEventListener.hpp"

/// The identifier of XModifyListener, for queryInterface and `Reference(source, USR_QUERY)`.
[[nodiscard]] inline Uik XModifyListener_getSmartUik() {
    return Uik{14};
}
/// The type record of XModifyListener, the same object for the whole process.
[[nodiscard]] QUELLON_RUNTIME_API const usr::Reflection* XModifyListener_getReflection();

/// Told that the object it listens to was modified. A configuration manager calls modified() on the
/// writing thread after the change events of a watched entry, while that thread holds the
/// registry's lock: the listener may call back into the manager on that thread, but must not wait
/// for another thread that uses the manager.
class QUELLON_RUNTIME_API XModifyListener : public XEventListener {
public:
    /// The identifier of this interface (XModifyListener_getSmartUik).
    [[nodiscard]] static Uik getSmartUik() { return XModifyListener_getSmartUik(); }

    /// Called after a change of a watched entry; event.Source is the configuration manager.
    virtual void modified(const EventObject& event) = 0;
};
