/// \file
/// XModifyBroadcaster is the interface of objects that send modify events to registered listeners.
/// Implementations do their own locking.
#pragma once

#include "quellon/runtime/InterfaceReferences.hpp"
#include "quellon/runtime/RuntimeApi.hpp"
#include "quellon/runtime/Usr_XInterface.hpp"
#include "quellon/runtime/XModifyListener.hpp"

/// The identifier of XModifyBroadcaster, for queryInterface and `Reference(source, USR_QUERY)`.
[[nodiscard]] inline Uik XModifyBroadcaster_getSmartUik() {
    return Uik{15};
}
/// The type record of XModifyBroadcaster, the same object for the whole process.
[[nodiscard]] QUELLON_RUNTIME_API const usr::Reflection* XModifyBroadcaster_getReflection();

/// Registration of modify listeners, offered by the configuration managers: a listener is told
/// after every change of one of the watched entries `Directories/Bookmark-Dir`, `Directories/Work-
/// Path` and `Directories/Explorer` (in any spelling the file matches), the directories that the
/// variables `$(bmkdirurl)`, `$(workdirurl)` and `$(expldirurl)` stand on. Any thread may call it.
class QUELLON_RUNTIME_API XModifyBroadcaster : public Usr_XInterface {
public:
    /// The identifier of this interface (XModifyBroadcaster_getSmartUik).
    [[nodiscard]] static Uik getSmartUik() { return XModifyBroadcaster_getSmartUik(); }

    /// Registers listener for modify events. Registering one listener twice registers it twice; an
    /// empty reference is ignored. A listener added during a delivery is not called in it. Never
    /// raises.
    virtual void addModifyListener(const XModifyListenerRef& listener) = 0;
    /// Takes away one registration of listener (the same interface pointer); no effect when there
    /// is none. Never raises.
    virtual void removeModifyListener(const XModifyListenerRef& listener) = 0;
};
