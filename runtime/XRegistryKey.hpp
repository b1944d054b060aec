// XRegistryKey is one key of a registry: its name and state, its typed value, its subkeys and
// links. Implementations do their own locking.
#pragma once

#include "runtime/InterfaceReferences.hpp"
#include "runtime/OUString.hpp"
#include "runtime/RegistryKeyType.hpp"
#include "runtime/RegistryValueType.hpp"
#include "runtime/RuntimeApi.hpp"
#include "runtime/Sequence.hpp"
#include "runtime/Usr_XInterface.hpp"

#include <cstdint>

// The static XRegistryKey::getSmartUik forwards here, so the number is written only once.
[[nodiscard]] inline Uik XRegistryKey_getSmartUik() {
    return Uik{416};
}
[[nodiscard]] QUELLON_RUNTIME_API const usr::Reflection* XRegistryKey_getReflection();

class QUELLON_RUNTIME_API XRegistryKey : public Usr_XInterface {
public:
    [[nodiscard]] static Uik getSmartUik() { return XRegistryKey_getSmartUik(); }

    [[nodiscard]] virtual rtl::OUString getKeyName() = 0;
    [[nodiscard]] virtual bool isReadOnly() = 0;
    [[nodiscard]] virtual bool isValid() = 0;
    [[nodiscard]] virtual RegistryKeyType getKeyType(const rtl::OUString& name) = 0;
    // Takes no name, unlike getKeyType: it is about this key's own value.
    [[nodiscard]] virtual RegistryValueType getValueType() = 0;
    // The value has 32 bits even where the platform's long has 64, so it ranges from -2147483648
    // to 2147483647.
    [[nodiscard]] virtual std::int32_t getLongValue() = 0;
    virtual void setLongValue(std::int32_t value) = 0;
    [[nodiscard]] virtual Sequence<std::int32_t> getLongListValue() = 0;
    virtual void setLongListValue(const Sequence<std::int32_t>& value) = 0;
    [[nodiscard]] virtual rtl::OUString getAsciiValue() = 0;
    // Takes the same OUString type as setStringValue, so the compiler cannot tell the two apart;
    // the caller must pick the right one.
    virtual void setAsciiValue(const rtl::OUString& value) = 0;
    [[nodiscard]] virtual Sequence<rtl::OUString> getAsciiListValue() = 0;
    virtual void setAsciiListValue(const Sequence<rtl::OUString>& value) = 0;
    [[nodiscard]] virtual rtl::OUString getStringValue() = 0;
    virtual void setStringValue(const rtl::OUString& value) = 0;
    [[nodiscard]] virtual Sequence<rtl::OUString> getStringListValue() = 0;
    virtual void setStringListValue(const Sequence<rtl::OUString>& value) = 0;
    // The elements are signed: a stored byte 0xFF reads as -1, so convert to an unsigned byte
    // before widening it.
    [[nodiscard]] virtual Sequence<std::int8_t> getBinaryValue() = 0;
    virtual void setBinaryValue(const Sequence<std::int8_t>& value) = 0;
    [[nodiscard]] virtual XRegistryKeyRef openKey(const rtl::OUString& keyName) = 0;
    // The result may be dropped, unlike that of openKey, for callers that want only the key to
    // exist.
    virtual XRegistryKeyRef createKey(const rtl::OUString& keyName) = 0;
    virtual void closeKey() = 0;
    virtual void deleteKey(const rtl::OUString& keyName) = 0;
    // Gives a reference for each subkey; getKeyNames gives names alone.
    [[nodiscard]] virtual Sequence<XRegistryKeyRef> openKeys() = 0;
    [[nodiscard]] virtual Sequence<rtl::OUString> getKeyNames() = 0;
    // The outcome comes back as a bool that the compiler does not insist on, so a caller that
    // depends on the link must test it.
    virtual bool createLink(const rtl::OUString& linkName, const rtl::OUString& linkTarget) = 0;
    virtual void deleteLink(const rtl::OUString& linkName) = 0;
    [[nodiscard]] virtual rtl::OUString getLinkTarget(const rtl::OUString& linkName) = 0;
    [[nodiscard]] virtual rtl::OUString getResolvedName(const rtl::OUString& keyName) = 0;
};
