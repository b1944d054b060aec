#include "quellon/registry/EntryAccess.hpp"

#include "quellon/profile/ProfileCache.hpp"
#include "quellon/registry/EntryKey.hpp"
#include "quellon/registry/KeyName.hpp"
#include "quellon/runtime/OGuard.hpp"

#include <utility>

namespace {

/// The size of the buffer of every existence test; the value read into it is not used.
constexpr std::uint32_t ProbeBufferSize = 1024;

} // namespace

EntryAccess::EntryAccess(std::shared_ptr<vos::OMutex> mutex, const KeyBinding::View& view)
    : mutex_(std::move(mutex))
    , registry_(view.registry)
    , cache_(view.cache) {}

bool EntryAccess::exists(const String& section, const String& entry) const {
    if (!KeyName::isUsable(section) || !KeyName::isUsable(entry)) {
        return false;
    }
    char probe[ProbeBufferSize];
    vos::OGuard guard(*mutex_);
    return cache_->readString(section.GetBuffer(), entry.GetBuffer(), probe, ProbeBufferSize,
                              nullptr);
}

bool EntryAccess::read(const String& section, const String& entry, String& value) const {
    value = String();
    if (!KeyName::isUsable(section) || !KeyName::isUsable(entry)) {
        return false;
    }
    vos::OGuard guard(*mutex_);
    return cache_->readValue(section.GetBuffer(), entry.GetBuffer(), value);
}

bool EntryAccess::write(const String& section, const String& entry, const String& value) const {
    // A NUL byte would cut the text the cache sees, so such a value is refused here.
    if (!KeyName::isUsable(section) || !KeyName::isUsable(entry) ||
        value.Search('\0') != String::NotFound) {
        return false;
    }
    vos::OGuard guard(*mutex_);
    return cache_->writeString(section.GetBuffer(), entry.GetBuffer(), value.GetBuffer());
}

XRegistryKeyRef EntryAccess::create(const String& section, const String& entry,
                                    const String& value) const {
    if (!KeyName::isUsable(section) || !KeyName::isUsable(entry)) {
        return XRegistryKeyRef();
    }
    vos::OGuard guard(*mutex_);
    const bool existed = exists(section, entry);
    const bool writeNeeded = !existed || !value.IsEmpty();
    if (writeNeeded && !write(section, entry, value)) {
        return XRegistryKeyRef();
    }
    return makeKey(section, entry);
}

void EntryAccess::remove(const String& section, const String& entry) const {
    vos::OGuard guard(*mutex_);
    if (exists(section, entry)) {
        // A failed removal is not reported: the entry key that asked has no error for it.
        static_cast<void>(cache_->removeEntry(section.GetBuffer(), entry.GetBuffer()));
    }
}

XRegistryKeyRef EntryAccess::makeKey(const String& section, const String& entry) const {
    return EntryKey::impl_create(mutex_, registry_, cache_, section, entry);
}
