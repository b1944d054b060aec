// RegistryKeyBase is the common part of RootKey, SectionKey and EntryKey: their bases, their
// binding to the registry and the answers of every XRegistryKey operation for a key with neither
// children nor a value, which each key class replaces where its level does more. Clients own the
// keys through counted references; the registry's mutex guards the binding.
#pragma once

#include "quellon/registry/KeyBinding.hpp"
#include "quellon/runtime/Implements.hpp"
#include "quellon/runtime/InterfaceReferences.hpp"
#include "quellon/runtime/OGuard.hpp"
#include "quellon/runtime/OMutex.hpp"
#include "quellon/runtime/OWeakObject.hpp"
#include "quellon/runtime/Sequence.hpp"
#include "quellon/runtime/XRegistryKey.hpp"
#include "quellon/runtime/XServiceInfo.hpp"

#include <cstdint>
#include <memory>

// queryInterface answers XServiceInfo with the primary interface and XRegistryKey with the second
// base, then asks the weak-object base.
class RegistryKeyBase : public usr::Implements<usr::OWeakObject, XServiceInfo, XRegistryKey> {
public:
    RegistryKeyBase(const RegistryKeyBase&) = delete;
    RegistryKeyBase& operator=(const RegistryKeyBase&) = delete;

    // XRegistryKey. Every operation but isValid, closeKey, createLink and deleteLink starts with
    // the validity guard: a key that is not valid is reset and raises InvalidRegistryException.
    // Here: openKey, createKey and the lists find nothing, deleteKey and every setter do nothing,
    // getValueType is NOT_DEFINED and every typed getter raises InvalidValueException.
    XRegistryKeyRef createKey(const rtl::OUString& name) override;
    void deleteKey(const rtl::OUString& name) override;
    XRegistryKeyRef openKey(const rtl::OUString& name) override;
    Sequence<XRegistryKeyRef> openKeys() override;
    /// Makes the key not valid for good and releases the registry; harmless when repeated.
    void closeKey() override;
    /// Links are not supported: false, without the validity guard.
    bool createLink(const rtl::OUString& linkName, const rtl::OUString& linkTarget) override;
    /// Links are not supported: nothing, without the validity guard.
    void deleteLink(const rtl::OUString& linkName) override;
    /// The registry's answer, true also while the registry has no file open.
    bool isReadOnly() override;
    bool isValid() override;
    Sequence<rtl::OUString> getKeyNames() override;
    /// KEY, whatever the name.
    RegistryKeyType getKeyType(const rtl::OUString& name) override;
    rtl::OUString getResolvedName(const rtl::OUString& name) override;
    RegistryValueType getValueType() override;
    std::int32_t getLongValue() override;
    Sequence<std::int32_t> getLongListValue() override;
    rtl::OUString getAsciiValue() override;
    Sequence<rtl::OUString> getAsciiListValue() override;
    rtl::OUString getStringValue() override;
    Sequence<rtl::OUString> getStringListValue() override;
    Sequence<std::int8_t> getBinaryValue() override;
    /// The empty string: links are not supported.
    rtl::OUString getLinkTarget(const rtl::OUString& name) override;
    void setLongValue(std::int32_t value) override;
    void setLongListValue(const Sequence<std::int32_t>& values) override;
    void setAsciiValue(const rtl::OUString& value) override;
    void setAsciiListValue(const Sequence<rtl::OUString>& values) override;
    void setStringValue(const rtl::OUString& value) override;
    void setStringListValue(const Sequence<rtl::OUString>& values) override;
    void setBinaryValue(const Sequence<std::int8_t>& value) override;

    /// Rebinds the key: resets it, then binds it when registry is set, cache non-null and the
    /// names the key's level needs are usable; otherwise it stays not valid. Nothing is raised.
    void impl_initializeKey(const XSimpleRegistryRef& registry, ProfileCache* cache,
                            const String& section = String(), const String& entry = String());
    /// Releases the registry and clears the cache pointer and the names.
    void impl_resetObject();
    /// Whether the key is valid: bound to a registry and a cache, with its names.
    [[nodiscard]] bool impl_isObjectValid() const;

protected:
    /// A key that is not valid until initialised; nameCount is the number of names its level
    /// holds (0 root, 1 section, 2 entry).
    RegistryKeyBase(std::shared_ptr<vos::OMutex> mutex, int nameCount);
    /// A key bound at once to target, for a key that no other thread can reach yet.
    RegistryKeyBase(std::shared_ptr<vos::OMutex> mutex, int nameCount,
                    const KeyBinding::Target& target);
    ~RegistryKeyBase() override;

    /// Runs the validity guard and gives the counted copies the operation works with.
    [[nodiscard]] KeyBinding::View impl_guard() { return binding_.guard(); }
    /// Runs the validity guard alone, for operations that then touch nothing.
    void impl_checkValid() { binding_.check(); }
    /// Whether the registry of view reports read-only, asked under the mutex.
    [[nodiscard]] bool impl_isReadOnly(const KeyBinding::View& view) const;

    /// A new key of class Key on mutex, bound under mutex to registry, cache and the names (see
    /// impl_initializeKey): the body of each key class's impl_create.
    template <class Key>
    [[nodiscard]] static XRegistryKeyRef
    impl_makeKey(const std::shared_ptr<vos::OMutex>& mutex, const XSimpleRegistryRef& registry,
                 ProfileCache* cache, const String& section = String(),
                 const String& entry = String()) {
        vos::OGuard guard(*mutex);
        const Reference<Key> key = usr::makeReference<Key>(mutex);
        key->impl_initializeKey(registry, cache, section, entry);
        return key;
    }

    /// A new class description for the key class named className: superclass the weak-object
    /// base, interfaces XServiceInfo and XRegistryKey.
    [[nodiscard]] static XIdlClassRef impl_describeKey(const char* className);

    [[nodiscard]] KeyBinding& impl_binding() { return binding_; }
    [[nodiscard]] const KeyBinding& impl_binding() const { return binding_; }

private:
    KeyBinding binding_;
};
