// SectionKey is the registry key of one section of a profile: it lists, opens, creates and
// deletes the section's entries and makes an EntryKey for each entry it returns. It may stand for
// a section that has no line yet. Made by root keys, owned by its clients through counted
// references; the registry's mutex guards its binding.
#pragma once

#include "quellon/registry/KeyName.hpp"
#include "quellon/registry/RegistryKeyBase.hpp"
#include "quellon/runtime/ComponentNames.hpp"
#include "quellon/runtime/ImplementsService.hpp"
#include "quellon/runtime/InterfaceReferences.hpp"
#include "quellon/runtime/Sequence.hpp"

#include <memory>

class SectionKey : public usr::ImplementsService<SectionKey, RegistryKeyBase> {
public:
    /// The service information and the key's class description "SectionKey".
    struct ServiceTraits {
        static constexpr const char* implementationName = ComponentNames::sectionKeyImplementation;
        static constexpr const char* serviceName = ComponentNames::sectionKeyService;
        [[nodiscard]] static XIdlClassRef describe() { return impl_describeKey("SectionKey"); }
    };

    explicit SectionKey(std::shared_ptr<vos::OMutex> mutex);

    /// A new section key bound to registry and cache with the section name, made under mutex;
    /// not valid when the name is unusable.
    [[nodiscard]] static XRegistryKeyRef impl_create(const std::shared_ptr<vos::OMutex>& mutex,
                                                     const XSimpleRegistryRef& registry,
                                                     ProfileCache* cache, const String& section);

    /// Splits a name given to a section key: its first part is the entry, the text after the
    /// first '/' the value part; Level::None for the empty name.
    [[nodiscard]] static KeyName impl_getKeyInformation(const String& name);

    // XRegistryKey, where a section differs from a key without children. Names are relative to
    // the section: "entry", or "entry/value" for createKey.
    /// Nothing on a read-only or closed registry. Otherwise the entry key of the first part: an
    /// existing entry is opened (and given the value part when there is one), a missing one is
    /// written with the value part (or ""). Empty when the name has no usable first part or the
    /// profile refuses the write; nothing has changed then.
    XRegistryKeyRef createKey(const rtl::OUString& name) override;
    /// Removes the entry of the first part; nothing on a read-only or closed registry.
    void deleteKey(const rtl::OUString& name) override;
    /// The entry key of the first part when the entry exists; otherwise empty.
    XRegistryKeyRef openKey(const rtl::OUString& name) override;
    /// One entry key per listed entry, in the profile's order.
    Sequence<XRegistryKeyRef> openKeys() override;
    /// The section name as this key holds it; the empty string once the key is closed.
    rtl::OUString getKeyName() override;
    /// The entry names, without the section.
    Sequence<rtl::OUString> getKeyNames() override;
    /// "section/entry" when the entry of the first part exists; otherwise the empty string.
    rtl::OUString getResolvedName(const rtl::OUString& name) override;

protected:
    ~SectionKey() override;
};
