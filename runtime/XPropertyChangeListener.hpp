// XPropertyChangeListener is told about changes of the properties it registered for.
// Implementations do their own locking.
#pragma once

#include "runtime/PropertyChangeEvent.hpp"
#include "runtime/RuntimeApi.hpp"
#include "runtime/Usr_XInterface.hpp"
#include "runtime/XEventListener.hpp"

[[nodiscard]] inline Uik XPropertyChangeListener_getSmartUik() {
    return Uik{13};
}
[[nodiscard]] QUELLON_RUNTIME_API const usr::Reflection* XPropertyChangeListener_getReflection();

class QUELLON_RUNTIME_API XPropertyChangeListener : public XEventListener {
public:
    [[nodiscard]] static Uik getSmartUik() { return XPropertyChangeListener_getSmartUik(); }

    virtual void propertyChange(const PropertyChangeEvent& event) = 0;
};
