// XModifyListener is told that the object it listens to was modified.
// Implementations do their own locking.
#pragma once

#include "runtime/RuntimeApi.hpp"
#include "runtime/Usr_XInterface.hpp"
#include "runtime/XEventListener.hpp"

[[nodiscard]] inline Uik XModifyListener_getSmartUik() {
    return Uik{14};
}
[[nodiscard]] QUELLON_RUNTIME_API const usr::Reflection* XModifyListener_getReflection();

class QUELLON_RUNTIME_API XModifyListener : public XEventListener {
public:
    [[nodiscard]] static Uik getSmartUik() { return XModifyListener_getSmartUik(); }

    virtual void modified(const EventObject& event) = 0;
};
