// The type records of the runtime's interfaces and value types, one per type for the process.
#include "quellon/runtime/Reflection.hpp"

#include "quellon/runtime/OWeakObject.hpp"
#include "quellon/runtime/XComponent.hpp"
#include "quellon/runtime/XConfigManager.hpp"
#include "quellon/runtime/XEntryText.hpp"
#include "quellon/runtime/XEntryValues.hpp"
#include "quellon/runtime/XEventListener.hpp"
#include "quellon/runtime/XIdlClass.hpp"
#include "quellon/runtime/XModifyBroadcaster.hpp"
#include "quellon/runtime/XModifyListener.hpp"
#include "quellon/runtime/XMultiServiceFactory.hpp"
#include "quellon/runtime/XPropertyChangeListener.hpp"
#include "quellon/runtime/XRegistryKey.hpp"
#include "quellon/runtime/XServiceInfo.hpp"
#include "quellon/runtime/XSimpleRegistry.hpp"
#include "quellon/runtime/XSingleServiceFactory.hpp"
#include "quellon/runtime/XWeak.hpp"

// Defines the record function of one interface. The argument is both pasted into the function
// names and turned into text: XWeak gives XWeak_getReflection(), holding the name "XWeak" and the
// value of XWeak_getSmartUik(). The static local is initialised once even when several threads
// make the first call together, and its address then stays the same, as comparison by address
// requires.
#define QUELLON_INTERFACE_RECORD(Name)                                                             \
    const usr::Reflection* Name##_getReflection() {                                                \
        static const usr::Reflection record(#Name, Name##_getSmartUik());                          \
        return &record;                                                                            \
    }

// These stand outside namespace usr because the macro defines its functions in the scope where it
// is used. Each name may appear once; a second use would redefine its function.
QUELLON_INTERFACE_RECORD(Usr_XInterface)
QUELLON_INTERFACE_RECORD(XWeak)
QUELLON_INTERFACE_RECORD(XIdlClass)
QUELLON_INTERFACE_RECORD(XComponent)
QUELLON_INTERFACE_RECORD(XMultiServiceFactory)
QUELLON_INTERFACE_RECORD(XSingleServiceFactory)
QUELLON_INTERFACE_RECORD(XEventListener)
QUELLON_INTERFACE_RECORD(XPropertyChangeListener)
QUELLON_INTERFACE_RECORD(XModifyListener)
QUELLON_INTERFACE_RECORD(XModifyBroadcaster)
QUELLON_INTERFACE_RECORD(XServiceInfo)
QUELLON_INTERFACE_RECORD(XRegistryKey)
QUELLON_INTERFACE_RECORD(XSimpleRegistry)
QUELLON_INTERFACE_RECORD(XConfigManager)
QUELLON_INTERFACE_RECORD(XEntryValues)
QUELLON_INTERFACE_RECORD(XEntryText)

const usr::Reflection* OUString_getReflection() {
    // This record and that of OWeakObject both carry identifier 0, so getUik() cannot tell them
    // apart; the address can.
    static const usr::Reflection record("string", Uik{0});
    return &record;
}

namespace usr {

// OWeakObject::getImplementation() compares against this address.
const Reflection* OWeakObject_getReflection() {
    static const Reflection record("OWeakObject", Uik{0});
    return &record;
}

} // namespace usr
