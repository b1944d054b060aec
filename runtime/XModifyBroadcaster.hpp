// XModifyBroadcaster is the interface of objects that send modify events to registered listeners.
// Implementations do their own locking.
#pragma once

#include "runtime/InterfaceReferences.hpp"
#include "runtime/RuntimeApi.hpp"
#include "runtime/Usr_XInterface.hpp"
#include "runtime/XModifyListener.hpp"

[[nodiscard]] inline Uik XModifyBroadcaster_getSmartUik() {
    return Uik{15};
}
[[nodiscard]] QUELLON_RUNTIME_API const usr::Reflection* XModifyBroadcaster_getReflection();

class QUELLON_RUNTIME_API XModifyBroadcaster : public Usr_XInterface {
public:
    [[nodiscard]] static Uik getSmartUik() { return XModifyBroadcaster_getSmartUik(); }

    virtual void addModifyListener(const XModifyListenerRef& listener) = 0;
    virtual void removeModifyListener(const XModifyListenerRef& listener) = 0;
};
