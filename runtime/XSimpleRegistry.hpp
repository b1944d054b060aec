// XSimpleRegistry is a registry of keys stored at one location (a URL or path).
// Implementations do their own locking.
#pragma once

#include "runtime/InterfaceReferences.hpp"
#include "runtime/OUString.hpp"
#include "runtime/RuntimeApi.hpp"
#include "runtime/Usr_XInterface.hpp"

[[nodiscard]] inline Uik XSimpleRegistry_getSmartUik() {
    return Uik{417};
}
[[nodiscard]] QUELLON_RUNTIME_API const usr::Reflection* XSimpleRegistry_getReflection();

class QUELLON_RUNTIME_API XSimpleRegistry : public Usr_XInterface {
public:
    [[nodiscard]] static Uik getSmartUik() { return XSimpleRegistry_getSmartUik(); }

    [[nodiscard]] virtual rtl::OUString getURL() = 0;
    virtual void open(const rtl::OUString& url, bool readOnly, bool create) = 0;
    [[nodiscard]] virtual bool isValid() = 0;
    virtual void close() = 0;
    virtual void destroy() = 0;
    [[nodiscard]] virtual XRegistryKeyRef getRootKey() = 0;
    [[nodiscard]] virtual bool isReadOnly() = 0;
    virtual void mergeKey(const rtl::OUString& keyName, const rtl::OUString& url) = 0;
};
