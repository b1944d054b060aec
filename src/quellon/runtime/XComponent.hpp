/// \file
/// XComponent is the interface of objects whose end is announced: dispose() tells every registered
/// event listener that the object goes away.
/// Implementations do their own locking.
#pragma once

#include "quellon/runtime/InterfaceReferences.hpp"
#include "quellon/runtime/RuntimeApi.hpp"
#include "quellon/runtime/Usr_XInterface.hpp"
#include "quellon/runtime/XEventListener.hpp"

/// The identifier of XComponent, for queryInterface and `Reference(source, USR_QUERY)`.
[[nodiscard]] inline Uik XComponent_getSmartUik() {
    return Uik{4};
}
/// The type record of XComponent, the same object for the whole process.
[[nodiscard]] QUELLON_RUNTIME_API const usr::Reflection* XComponent_getReflection();

/// An object whose end is announced: dispose() tells every registered event listener that it goes
/// away. A host's service manager offers it; a configuration manager registers there and closes its
/// profile when it is disposed.
class QUELLON_RUNTIME_API XComponent : public Usr_XInterface {
public:
    /// The identifier of this interface (XComponent_getSmartUik).
    [[nodiscard]] static Uik getSmartUik() { return XComponent_getSmartUik(); }

    /// Tells every registered listener, with disposing(), that the object goes away, and drops
    /// them.
    virtual void dispose() = 0;
    /// Registers listener for disposing().
    virtual void addEventListener(const XEventListenerRef& listener) = 0;
    /// Takes away one registration of listener; no effect when there is none.
    virtual void removeEventListener(const XEventListenerRef& listener) = 0;
};
