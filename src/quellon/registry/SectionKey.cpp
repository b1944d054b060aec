/*
 * Serves the entries of one section by turning each relative name into an entry part and a value
 * part and combining the entry with the section held in the key's binding. Most calls first take a
 * view of that binding from impl_guard and work from it to the end; openKey instead runs inside
 * whileBound. Single-entry changes and existence tests go through EntryAccess, while listings go
 * through NameList. Changes hold the binding's mutex from the read-only test to the write.
 */
#include "quellon/registry/SectionKey.hpp"

#include "quellon/registry/EntryAccess.hpp"
#include "quellon/registry/EntryKey.hpp"
#include "quellon/registry/KeyPath.hpp"
#include "quellon/registry/NameList.hpp"
#include "quellon/runtime/OGuard.hpp"
#include "quellon/runtime/TextConversion.hpp"

#include <utility>

namespace {

/// The name split at a section key, from the interface's Unicode form.
KeyName splitName(const rtl::OUString& name) {
    return SectionKey::impl_getKeyInformation(OUStringToString(name));
}

} // namespace

SectionKey::SectionKey(std::shared_ptr<vos::OMutex> mutex)
    : ImplementsService(std::move(mutex), 1) {}

SectionKey::~SectionKey() = default;

XRegistryKeyRef SectionKey::impl_create(const std::shared_ptr<vos::OMutex>& mutex,
                                        const XSimpleRegistryRef& registry, ProfileCache* cache,
                                        const String& section) {
    return impl_makeKey<SectionKey>(mutex, registry, cache, section);
}

// Splitting takes no lock and reads no key state. For example, "Color/red/dark" gives the entry
// "Color" and the value part "red/dark", because only the first '/' separates.
KeyName SectionKey::impl_getKeyInformation(const String& name) {
    return KeyName::inSection(name);
}

XRegistryKeyRef SectionKey::createKey(const rtl::OUString& name) {
    const KeyBinding::View view = impl_guard();
    const KeyName parts = splitName(name);
    const EntryAccess entries(impl_binding().sharedMutex(), view);
    // The mutex is held across both the read-only test and the create, so no other thread that
    // takes it can come between the two.
    vos::OGuard guard(impl_binding().mutex());
    if (impl_isReadOnly(view) || parts.level == KeyName::Level::None) {
        return XRegistryKeyRef();
    }
    return entries.create(view.section, parts.entry, parts.value);
}

void SectionKey::deleteKey(const rtl::OUString& name) {
    const KeyBinding::View view = impl_guard();
    const KeyName parts = splitName(name);
    const EntryAccess entries(impl_binding().sharedMutex(), view);
    vos::OGuard guard(impl_binding().mutex());
    if (impl_isReadOnly(view) || parts.level == KeyName::Level::None) {
        return;
    }
    // Only the entry part counts here: "Color/red" removes "Color" whatever value it holds.
    entries.remove(view.section, parts.entry);
}

XRegistryKeyRef SectionKey::openKey(const rtl::OUString& name) {
    const KeyPath path(name, KeyPath::Start::section);
    const KeyName::Parts& parts = path.parts();
    // One hold of the mutex for the guard, the lookup and the new key.
    return impl_binding().whileBound([&](const KeyBinding::Bound& bound) {
        return parts.level == KeyName::Level::None
                   ? XRegistryKeyRef()
                   : EntryKey::impl_open(impl_binding().sharedMutex(), bound, bound.section,
                                         parts.entry);
    });
}

Sequence<XRegistryKeyRef> SectionKey::openKeys() {
    const KeyBinding::View view = impl_guard();
    const NameList names = NameList::entries(*view.cache, impl_binding().mutex(), view.section);
    // The length comes from the same list that is walked below, so index stays within the sequence
    // and every element is filled.
    Sequence<XRegistryKeyRef> keys(XRegistryKey_getReflection(), names.count());
    std::size_t index = 0;
    // Keys are made for the names as listed, without testing them again: an entry that another
    // thread removed meanwhile gives a key that finds nothing, never an empty element.
    names.forEach([&](std::string_view name) {
        keys[index++] = EntryKey::impl_create(impl_binding().sharedMutex(), view.registry,
                                              view.cache, view.section, String(name));
    });
    return keys;
}

rtl::OUString SectionKey::getKeyName() {
    return StringToOUString(impl_binding().section());
}

Sequence<rtl::OUString> SectionKey::getKeyNames() {
    const KeyBinding::View view = impl_guard();
    const NameList names = NameList::entries(*view.cache, impl_binding().mutex(), view.section);
    // Sized from the list being copied, so an empty section gives an empty sequence.
    Sequence<rtl::OUString> result(OUString_getReflection(), names.count());
    std::size_t index = 0;
    names.forEach([&](std::string_view name) { result[index++] = StringToOUString(String(name)); });
    return result;
}

rtl::OUString SectionKey::getResolvedName(const rtl::OUString& name) {
    const KeyBinding::View view = impl_guard();
    const KeyName parts = splitName(name);
    const EntryAccess entries(impl_binding().sharedMutex(), view);
    // The level is tested first, so an empty name never reaches the lookup.
    if (parts.level == KeyName::Level::None || !entries.exists(view.section, parts.entry)) {
        return rtl::OUString();
    }
    // Built from the view's section and the caller's entry part: in section "Window", "Color/red"
    // resolves to "Window/Color".
    return StringToOUString(view.section + "/" + parts.entry);
}
