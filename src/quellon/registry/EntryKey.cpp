/*
 * Carries out an entry key's calls in two steps: the binding gives a view of the registry, cache
 * and names, and a short-lived EntryAccess made from that view calls the cache. Reading the string
 * value first tries the place remembered in the binding and falls back to a lookup by name. Keys
 * are made in two ways: impl_create binds the names it is given, while impl_open looks for the
 * entry first and gives an empty reference when there is none.
 */
#include "quellon/registry/EntryKey.hpp"

#include "quellon/profile/ProfileCache.hpp"
#include "quellon/registry/EntryAccess.hpp"
#include "quellon/registry/KeyName.hpp"
#include "quellon/runtime/InvalidValueException.hpp"
#include "quellon/runtime/OGuard.hpp"
#include "quellon/runtime/TextConversion.hpp"

#include <optional>
#include <utility>

EntryKey::EntryKey(std::shared_ptr<vos::OMutex> mutex)
    : ImplementsService(std::move(mutex), 2) {}

EntryKey::EntryKey(std::shared_ptr<vos::OMutex> mutex, const KeyBinding::Target& target)
    : ImplementsService(std::move(mutex), 2, target) {}

EntryKey::~EntryKey() = default;

XRegistryKeyRef EntryKey::impl_create(const std::shared_ptr<vos::OMutex>& mutex,
                                      const XSimpleRegistryRef& registry, ProfileCache* cache,
                                      const String& section, const String& entry) {
    return impl_makeKey<EntryKey>(mutex, registry, cache, section, entry);
}

XRegistryKeyRef EntryKey::impl_open(const std::shared_ptr<vos::OMutex>& mutex,
                                    const KeyBinding::Bound& bound, std::string_view section,
                                    std::string_view entry) {
    if (!KeyName::isUsableText(section) || !KeyName::isUsableText(entry)) {
        return XRegistryKeyRef();
    }
    // The caller's hold of the mutex covers both this lookup and the binding below, so the place
    // still fits the model when the key stores it.
    const std::optional<vos::OProfile::Place> place = bound.cache.locate(section, entry);
    if (!place) {
        return XRegistryKeyRef();
    }
    return XRegistryKeyRef(new EntryKey(
        mutex, KeyBinding::Target{bound.registry, &bound.cache, section, entry, *place}));
}

rtl::OUString EntryKey::getKeyName() {
    return StringToOUString(impl_binding().entry());
}

RegistryValueType EntryKey::getValueType() {
    const KeyBinding::View view = impl_guard();
    const EntryAccess entries(impl_binding().sharedMutex(), view);
    // Tested anew at each call: an entry removed through another key turns the answer to
    // NOT_DEFINED while this key stays bound.
    return entries.exists(view.section, view.entry) ? RegistryValueType::STRING
                                                    : RegistryValueType::NOT_DEFINED;
}

rtl::OUString EntryKey::getStringValue() {
    // No remembered text is not an error. An unbound key gives none either, and is left to the
    // guard below.
    if (std::optional<rtl::OUString> remembered = impl_binding().rememberedText()) {
        return std::move(*remembered);
    }
    const KeyBinding::View view = impl_guard();
    const EntryAccess entries(impl_binding().sharedMutex(), view);
    String value;
    if (!entries.read(view.section, view.entry, value)) {
        // Only the result of read() tells a missing entry from an empty value, since value is
        // empty in both cases.
        throw InvalidValueException();
    }
    return StringToOUString(value);
}

rtl::OUString EntryKey::getLinkTarget(const rtl::OUString&) {
    return rtl::OUString();
}

void EntryKey::setStringValue(const rtl::OUString& value) {
    const KeyBinding::View view = impl_guard();
    const String text = OUStringToString(value);
    const EntryAccess entries(impl_binding().sharedMutex(), view);
    // The read-only test and the write share one hold of the mutex, so a refused write cannot
    // be a registry that was closed in between.
    vos::OGuard guard(impl_binding().mutex());
    // The write below takes the mutex again inside this hold, which works because the lock is
    // re-entrant.
    if (impl_isReadOnly(view)) {
        return;
    }
    if (!entries.write(view.section, view.entry, text)) {
        throw InvalidValueException();
    }
}
