// XConfigManager resolves configuration variables, writes pending changes and registers property
// change listeners by key name.
// Implementations do their own locking.
#pragma once

#include "runtime/InterfaceReferences.hpp"
#include "runtime/OUString.hpp"
#include "runtime/RuntimeApi.hpp"
#include "runtime/Usr_XInterface.hpp"
#include "runtime/XPropertyChangeListener.hpp"

// Must differ from the identifiers of the other interfaces, because queryInterface() picks the
// interface by this value alone. The type record in Reflection.cpp is built with it too.
[[nodiscard]] inline Uik XConfigManager_getSmartUik() {
    return Uik{418};
}
[[nodiscard]] QUELLON_RUNTIME_API const usr::Reflection* XConfigManager_getReflection();

class QUELLON_RUNTIME_API XConfigManager : public Usr_XInterface {
public:
    [[nodiscard]] static Uik getSmartUik() { return XConfigManager_getSmartUik(); }

    virtual void addPropertyChangeListener(const rtl::OUString& keyName,
                                           const XPropertyChangeListenerRef& listener) = 0;
    // Takes the key name as well as the listener, so the request names one registration and not
    // everything the listener is registered for.
    virtual void removePropertyChangeListener(const rtl::OUString& keyName,
                                              const XPropertyChangeListenerRef& listener) = 0;
    [[nodiscard]] virtual rtl::OUString substituteVariables(const rtl::OUString& text) = 0;
    // Returns nothing, so an implementation can report a failed write only by throwing.
    virtual void flush() = 0;
};
