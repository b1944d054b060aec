// RootKey is the registry key of a whole profile: its children are the profile's sections, and
// through two-part names it reaches entries directly. The registry hands out a new one from each
// getRootKey; clients own it through counted references, and the registry's mutex guards its
// binding.
#pragma once

#include "quellon/registry/KeyBinding.hpp"
#include "quellon/registry/KeyName.hpp"
#include "quellon/registry/RegistryKeyBase.hpp"
#include "quellon/runtime/ComponentNames.hpp"
#include "quellon/runtime/ImplementsService.hpp"
#include "quellon/runtime/InterfaceReferences.hpp"
#include "quellon/runtime/Sequence.hpp"

#include <memory>

class RootKey : public usr::ImplementsService<RootKey, RegistryKeyBase> {
public:
    /// The service information and the key's class description "RootKey".
    struct ServiceTraits {
        static constexpr const char* implementationName = ComponentNames::rootKeyImplementation;
        static constexpr const char* serviceName = ComponentNames::rootKeyService;
        [[nodiscard]] static XIdlClassRef describe() { return impl_describeKey("RootKey"); }
    };

    explicit RootKey(std::shared_ptr<vos::OMutex> mutex);

    /// A new root key bound to registry and cache, made under mutex.
    [[nodiscard]] static XRegistryKeyRef impl_create(const std::shared_ptr<vos::OMutex>& mutex,
                                                     const XSimpleRegistryRef& registry,
                                                     ProfileCache* cache);

    /// Splits a name given to the root: section, entry and value part; Level::None for the
    /// empty name.
    [[nodiscard]] static KeyName impl_getKeyInformation(const String& name);

    // XRegistryKey, where the root differs from a key without children. Names are relative to
    // the root: "section", "section/entry", or "section/entry/value" for createKey. Sections
    // match without regard to letter case; keys keep the names as the caller spelled them.
    /// Nothing on a read-only or closed registry. One part: a section key, writing nothing (the
    /// section comes into the file with its first entry). More parts: the entry key, opened (and
    /// given the value part when there is one) or written with the value part (or ""). Empty
    /// when a needed part is unusable or the profile refuses the write; nothing has changed then.
    XRegistryKeyRef createKey(const rtl::OUString& name) override;
    /// One part: removes every entry of the section, one at a time. More parts: removes the
    /// entry. Nothing on a read-only or closed registry.
    void deleteKey(const rtl::OUString& name) override;
    /// The section key or entry key named, when it exists; otherwise empty.
    XRegistryKeyRef openKey(const rtl::OUString& name) override;
    /// One section key per listed section, in the profile's order.
    Sequence<XRegistryKeyRef> openKeys() override;
    /// Always the empty string.
    rtl::OUString getKeyName() override;
    /// The section names.
    Sequence<rtl::OUString> getKeyNames() override;
    /// "section" or "section/entry", as the caller spelled them, when it exists (the value part
    /// dropped); otherwise the empty string.
    rtl::OUString getResolvedName(const rtl::OUString& name) override;

protected:
    ~RootKey() override;

private:
    /// Whether the profile has the section, ignoring letter case; false for an unusable name.
    [[nodiscard]] bool impl_existSection(const KeyBinding::View& view, const String& section) const;
    /// A new section key for an existing section; otherwise empty.
    [[nodiscard]] XRegistryKeyRef impl_openSection(const KeyBinding::View& view,
                                                   const String& section) const;
    /// A new section key, whether or not the section exists; empty for an unusable name.
    [[nodiscard]] XRegistryKeyRef impl_createSection(const KeyBinding::View& view,
                                                     const String& section) const;
    /// Removes every entry that the section lists now, one by one (each with its event), then
    /// the section's header when nothing but blank lines is left of it; nothing when the section
    /// does not exist.
    void impl_deleteSection(const KeyBinding::View& view, const String& section) const;
};
