// EntryKey is the registry key of one entry=value line of a section: it reads and writes the
// entry's string value through the registry's profile cache and holds the two names and, when
// opened, where the value was found, so that reading it before any change needs no lookup. Made
// by section and root keys, owned by its clients through counted references; the registry's
// mutex guards its binding.
#pragma once

#include "quellon/registry/RegistryKeyBase.hpp"
#include "quellon/runtime/ComponentNames.hpp"
#include "quellon/runtime/ImplementsService.hpp"
#include "quellon/runtime/InterfaceReferences.hpp"
#include "quellon/runtime/Sequence.hpp"

#include <memory>
#include <string_view>

class EntryKey : public usr::ImplementsService<EntryKey, RegistryKeyBase> {
public:
    /// The service information and the key's class description "EntryKey".
    struct ServiceTraits {
        static constexpr const char* implementationName = ComponentNames::entryKeyImplementation;
        static constexpr const char* serviceName = ComponentNames::entryKeyService;
        [[nodiscard]] static XIdlClassRef describe() { return impl_describeKey("EntryKey"); }
    };

    explicit EntryKey(std::shared_ptr<vos::OMutex> mutex);

    /// A new entry key bound to registry and cache with the two names, made under mutex; not
    /// valid when a name is unusable.
    [[nodiscard]] static XRegistryKeyRef impl_create(const std::shared_ptr<vos::OMutex>& mutex,
                                                     const XSimpleRegistryRef& registry,
                                                     ProfileCache* cache, const String& section,
                                                     const String& entry);
    /// A new entry key for the entry of the section, remembering where its value lies; empty when
    /// a name is unusable or the profile does not have the entry. The caller holds the mutex
    /// (KeyBinding::whileBound lends bound).
    [[nodiscard]] static XRegistryKeyRef impl_open(const std::shared_ptr<vos::OMutex>& mutex,
                                                   const KeyBinding::Bound& bound,
                                                   std::string_view section,
                                                   std::string_view entry);

    // XRegistryKey, where an entry differs from a key without value.
    /// The entry name alone, without the section; the empty string once the key is closed.
    rtl::OUString getKeyName() override;
    /// STRING while the profile has the entry, NOT_DEFINED otherwise.
    RegistryValueType getValueType() override;
    /// The entry's whole value; InvalidValueException when the profile does not have the entry.
    /// Until the model changes, the value where opening found it is read without a lookup.
    rtl::OUString getStringValue() override;
    /// The empty string, without the validity guard, so a closed entry key answers too.
    rtl::OUString getLinkTarget(const rtl::OUString& name) override;
    /// Writes the value unchanged, adding the line again if it was removed. Nothing happens on a
    /// read-only or closed registry. A value that a profile line cannot hold (a line break, a
    /// NUL byte) raises InvalidValueException and leaves the profile unchanged.
    void setStringValue(const rtl::OUString& value) override;

protected:
    ~EntryKey() override;

private:
    /// A key bound at once to target (KeyBinding's Target constructor).
    EntryKey(std::shared_ptr<vos::OMutex> mutex, const KeyBinding::Target& target);
};
