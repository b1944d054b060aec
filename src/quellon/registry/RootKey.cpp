/*
 * Serves the top of the key tree, where a name's first part is a section and its second an entry.
 * Operations pass the validity guard, split the name and switch on its level: sections are handled
 * here through the profile cache, while entries go to EntryAccess or EntryKey. Apart from the
 * entry case of openKey, they work on a View, whose registry reference keeps the cache alive even
 * if the key is closed meanwhile. Creating and deleting first ask whether the registry is
 * read-only.
 */
#include "quellon/registry/RootKey.hpp"

#include "quellon/profile/ProfileCache.hpp"
#include "quellon/registry/EntryAccess.hpp"
#include "quellon/registry/EntryKey.hpp"
#include "quellon/registry/KeyPath.hpp"
#include "quellon/registry/NameList.hpp"
#include "quellon/registry/SectionKey.hpp"
#include "quellon/runtime/OGuard.hpp"
#include "quellon/runtime/TextConversion.hpp"

#include <utility>

namespace {

/// The name split at the root, from the interface's Unicode form.
KeyName splitName(const rtl::OUString& name) {
    return RootKey::impl_getKeyInformation(OUStringToString(name));
}

} // namespace

RootKey::RootKey(std::shared_ptr<vos::OMutex> mutex)
    : ImplementsService(std::move(mutex), 0) {}

RootKey::~RootKey() = default;

XRegistryKeyRef RootKey::impl_create(const std::shared_ptr<vos::OMutex>& mutex,
                                     const XSimpleRegistryRef& registry, ProfileCache* cache) {
    return impl_makeKey<RootKey>(mutex, registry, cache);
}

KeyName RootKey::impl_getKeyInformation(const String& name) {
    return KeyName::atRoot(name);
}

XRegistryKeyRef RootKey::createKey(const rtl::OUString& name) {
    const KeyBinding::View view = impl_guard();
    const KeyName parts = splitName(name);
    // Held to the end, so the read-only answer still stands when the key is created; the helpers
    // called below take the same mutex again.
    vos::OGuard guard(impl_binding().mutex());
    if (impl_isReadOnly(view)) {
        return XRegistryKeyRef();
    }
    switch (parts.level) {
    case KeyName::Level::Section:
        // Only a key object is made for a section; this path makes no call on the cache, so the
        // section need not exist in the profile.
        return impl_createSection(view, parts.section);
    case KeyName::Level::Entry:
    case KeyName::Level::Value:
        return EntryAccess(impl_binding().sharedMutex(), view)
            .create(parts.section, parts.entry, parts.value);
    case KeyName::Level::None:
        break;
    }
    return XRegistryKeyRef();
}

void RootKey::deleteKey(const rtl::OUString& name) {
    const KeyBinding::View view = impl_guard();
    const KeyName parts = splitName(name);
    // A read-only registry makes the deletion a silent no-op, just as createKey answers with an
    // empty reference.
    if (impl_isReadOnly(view)) {
        return;
    }
    switch (parts.level) {
    case KeyName::Level::Section:
        impl_deleteSection(view, parts.section);
        break;
    case KeyName::Level::Entry:
    case KeyName::Level::Value:
        // The value part plays no role: deleting "a/b/c" removes entry "b" of section "a", the
        // same as "a/b".
        EntryAccess(impl_binding().sharedMutex(), view).remove(parts.section, parts.entry);
        break;
    case KeyName::Level::None:
        break;
    }
}

XRegistryKeyRef RootKey::openKey(const rtl::OUString& name) {
    // The parts are views into path, so path must outlive every use of them, including the lambda
    // below, which runs before this function returns.
    const KeyPath path(name, KeyPath::Start::root);
    const KeyName::Parts& parts = path.parts();
    switch (parts.level) {
    case KeyName::Level::Section:
        return impl_openSection(impl_guard(), String(parts.section));
    case KeyName::Level::Entry:
    case KeyName::Level::Value:
        // One hold of the mutex for the guard, the lookup and the new key.
        return impl_binding().whileBound([&](const KeyBinding::Bound& bound) {
            return EntryKey::impl_open(impl_binding().sharedMutex(), bound, parts.section,
                                       parts.entry);
        });
    case KeyName::Level::None:
        break;
    }
    // An empty name opens nothing, but the guard still runs so that a closed key raises here as in
    // the other cases.
    impl_checkValid();
    return XRegistryKeyRef();
}

Sequence<XRegistryKeyRef> RootKey::openKeys() {
    const KeyBinding::View view = impl_guard();
    const NameList names = NameList::sections(*view.cache, impl_binding().mutex());
    // Sized by the same walk that fills it, so index stays within the sequence.
    Sequence<XRegistryKeyRef> keys(XRegistryKey_getReflection(), names.count());
    std::size_t index = 0;
    // Keys are made for the names as listed, without testing them again: a section that went
    // meanwhile gives a key that finds nothing, never an empty element.
    names.forEach(
        [&](std::string_view name) { keys[index++] = impl_createSection(view, String(name)); });
    return keys;
}

rtl::OUString RootKey::getKeyName() {
    // The root's own name is empty, and it is given without the validity guard, so a closed key
    // answers too.
    return rtl::OUString();
}

Sequence<rtl::OUString> RootKey::getKeyNames() {
    const KeyBinding::View view = impl_guard();
    // The list is a copy, so the mutex is not held while the names are converted.
    const NameList names = NameList::sections(*view.cache, impl_binding().mutex());
    Sequence<rtl::OUString> result(OUString_getReflection(), names.count());
    std::size_t index = 0;
    names.forEach([&](std::string_view name) { result[index++] = StringToOUString(String(name)); });
    return result;
}

rtl::OUString RootKey::getResolvedName(const rtl::OUString& name) {
    const KeyBinding::View view = impl_guard();
    const KeyName parts = splitName(name);
    switch (parts.level) {
    case KeyName::Level::Section:
        return impl_existSection(view, parts.section) ? StringToOUString(parts.section)
                                                      : rtl::OUString();
    case KeyName::Level::Entry:
    case KeyName::Level::Value:
        // The result is rebuilt from the two parts, so "a/b/c" resolves to "a/b" when that entry
        // exists, and to the empty string otherwise.
        return EntryAccess(impl_binding().sharedMutex(), view).exists(parts.section, parts.entry)
                   ? StringToOUString(parts.section + "/" + parts.entry)
                   : rtl::OUString();
    case KeyName::Level::None:
        break;
    }
    return rtl::OUString();
}

bool RootKey::impl_existSection(const KeyBinding::View& view, const String& section) const {
    // The cache takes a C string, in which a NUL byte would end the name early and match a
    // different section.
    if (!KeyName::isUsable(section)) {
        return false;
    }
    vos::OGuard guard(impl_binding().mutex());
    return view.cache->hasSection(section.GetBuffer());
}

XRegistryKeyRef RootKey::impl_openSection(const KeyBinding::View& view,
                                          const String& section) const {
    // One hold covers the test and the creation, so the section cannot vanish between them;
    // impl_existSection takes the mutex again inside it.
    vos::OGuard guard(impl_binding().mutex());
    return impl_existSection(view, section) ? impl_createSection(view, section) : XRegistryKeyRef();
}

XRegistryKeyRef RootKey::impl_createSection(const KeyBinding::View& view,
                                            const String& section) const {
    // Tests only the form of the name, not whether the section exists; impl_openSection adds that
    // test.
    if (!KeyName::isUsable(section)) {
        return XRegistryKeyRef();
    }
    return SectionKey::impl_create(impl_binding().sharedMutex(), view.registry, view.cache,
                                   section);
}

void RootKey::impl_deleteSection(const KeyBinding::View& view, const String& section) const {
    if (!impl_existSection(view, section)) {
        return;
    }
    // The entry names are copied out first, so removing entries during the walk does not disturb
    // the list.
    const NameList names = NameList::entries(*view.cache, impl_binding().mutex(), section);
    const EntryAccess entries(impl_binding().sharedMutex(), view);
    names.forEach([&](std::string_view name) {
        // A list may hold an empty name, which names no entry that could be removed.
        if (!name.empty()) {
            entries.remove(section, String(name));
        }
    });
    vos::OGuard guard(impl_binding().mutex());
    // Comes last, after the entries were removed one by one; its result is dropped because
    // deleteKey has no way to report it.
    static_cast<void>(view.cache->removeSection(section.GetBuffer()));
}
