// XComponent is the interface of objects whose end is announced: dispose() tells every registered
// event listener that the object goes away.
// Implementations do their own locking.
#pragma once

#include "runtime/InterfaceReferences.hpp"
#include "runtime/RuntimeApi.hpp"
#include "runtime/Usr_XInterface.hpp"
#include "runtime/XEventListener.hpp"

[[nodiscard]] inline Uik XComponent_getSmartUik() {
    return Uik{4};
}
[[nodiscard]] QUELLON_RUNTIME_API const usr::Reflection* XComponent_getReflection();

class QUELLON_RUNTIME_API XComponent : public Usr_XInterface {
public:
    [[nodiscard]] static Uik getSmartUik() { return XComponent_getSmartUik(); }

    virtual void dispose() = 0;
    virtual void addEventListener(const XEventListenerRef& listener) = 0;
    virtual void removeEventListener(const XEventListenerRef& listener) = 0;
};
