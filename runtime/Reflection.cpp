// The type records of the runtime's interfaces and value types, one per type for the process.
#include "runtime/Reflection.hpp"

#include "runtime/OWeakObject.hpp"
#include "runtime/XComponent.hpp"
#include "runtime/XConfigManager.hpp"
#include "runtime/XEntryText.hpp"
#include "runtime/XEntryValues.hpp"
#include "runtime/XEventListener.hpp"
#include "runtime/XIdlClass.hpp"
#include "runtime/XModifyBroadcaster.hpp"
#include "runtime/XModifyListener.hpp"
#include "runtime/XMultiServiceFactory.hpp"
#include "runtime/XPropertyChangeListener.hpp"
#include "runtime/XRegistryKey.hpp"
#include "runtime/XServiceInfo.hpp"
#include "runtime/XSimpleRegistry.hpp"
#include "runtime/XSingleServiceFactory.hpp"
#include "runtime/XWeak.hpp"

// Defines Name_getReflection() at the place of use: ## pastes the function names and #Name turns
// the type name into the record's text. XWeak, for example, gives XWeak_getReflection(), whose
// record holds "XWeak" and XWeak_getSmartUik(). The local static is built once, on the first call,
// even when threads race for it, and later calls return the same address.
#define QUELLON_INTERFACE_RECORD(Name)                                                             \
    const usr::Reflection* Name##_getReflection() {                                                \
        static const usr::Reflection record(#Name, Name##_getSmartUik());                          \
        return &record;                                                                            \
    }

// Each use expands to a whole function definition, so no semicolon follows; the type's header must
// declare its _getSmartUik().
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
    // A value type has no interface identifier function here, so the record takes Uik{0}. The
    // OWeakObject record has the same one, so the identifier does not tell the two apart.
    static const usr::Reflection record("string", Uik{0});
    return &record;
}

namespace usr {

const Reflection* OWeakObject_getReflection() {
    // Written out because the macro would call OWeakObject_getSmartUik(), while this record takes
    // the fixed Uik{0}.
    static const Reflection record("OWeakObject", Uik{0});
    return &record;
}

} // namespace usr
