// EntryAccess carries out the entry operations that root, section and entry keys share: the
// existence test, the whole-value read, the write, the removal and the making of entry keys, each
// one call into the registry's profile cache under the registry's mutex. A short-lived value made
// by one key operation from that key's view; it holds its own counted copies of the mutex handle
// and the registry, which keep the mutex and the cache alive while it is used.
#pragma once

#include "quellon/registry/KeyBinding.hpp"
#include "quellon/runtime/InterfaceReferences.hpp"
#include "quellon/runtime/OMutex.hpp"
#include "quellon/runtime/String.hpp"

#include <memory>

class EntryAccess {
public:
    /// Works on the cache and registry of view, under mutex.
    EntryAccess(std::shared_ptr<vos::OMutex> mutex, const KeyBinding::View& view);

    EntryAccess(const EntryAccess&) = delete;
    EntryAccess& operator=(const EntryAccess&) = delete;

    /// Whether the section has the entry; false when either name is unusable.
    [[nodiscard]] bool exists(const String& section, const String& entry) const;

    /// Reads the entry's whole value into value; false, with value empty, when it does not exist.
    [[nodiscard]] bool read(const String& section, const String& entry, String& value) const;

    /// Writes value to the entry, adding the entry (and its section) when missing. False when
    /// nothing was written: a name or value that a profile line cannot hold, or no open profile.
    [[nodiscard]] bool write(const String& section, const String& entry, const String& value) const;

    /// The entry key of createKey: an existing entry is opened and, when value is not empty,
    /// given value; a missing one is written with value. Empty when a name is unusable or the
    /// write is refused, and then nothing has changed.
    [[nodiscard]] XRegistryKeyRef create(const String& section, const String& entry,
                                         const String& value) const;

    /// Removes an existing entry; nothing happens when it does not exist.
    void remove(const String& section, const String& entry) const;

private:
    /// A new entry key for the names, made under the mutex.
    [[nodiscard]] XRegistryKeyRef makeKey(const String& section, const String& entry) const;

    const std::shared_ptr<vos::OMutex> mutex_;
    const XSimpleRegistryRef registry_;
    ProfileCache* const cache_;
};
