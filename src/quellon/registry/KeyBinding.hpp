// KeyBinding is the state that every registry key holds: a counted handle to the registry's
// mutex, a counted reference to the registry, a plain pointer to its profile cache, the key's
// names and, for an entry key, where its value was found. Each key object owns one. The registry's
// mutex guards every field but the mutex handle, which never changes and keeps the mutex usable
// after the registry has ended.
#pragma once

#include "quellon/profile/OProfile.hpp"
#include "quellon/runtime/InterfaceReferences.hpp"
#include "quellon/runtime/OMutex.hpp"
#include "quellon/runtime/String.hpp"
#include "quellon/runtime/XSimpleRegistry.hpp"

#include <memory>
#include <optional>

class ProfileCache;

class KeyBinding {
public:
    /// What one key operation works with, copied under the mutex. The registry reference keeps
    /// the registry, and with it the cache, alive while the operation runs, even when another
    /// thread closes the key meanwhile.
    struct View {
        XSimpleRegistryRef registry;
        ProfileCache* cache = nullptr;
        String section;
        String entry;
    };

    /// An unbound (not valid) binding that needs nameCount usable names (0, 1 or 2) to be valid.
    KeyBinding(std::shared_ptr<vos::OMutex> mutex, int nameCount);
    ~KeyBinding();

    KeyBinding(const KeyBinding&) = delete;
    KeyBinding& operator=(const KeyBinding&) = delete;

    /// Resets, then binds to registry and cache with the names when the reference is set, the
    /// pointer non-null and each needed name usable (KeyName::isUsable); otherwise stays reset.
    void bind(const XSimpleRegistryRef& registry, ProfileCache* cache, const String& section,
              const String& entry);

    /// Releases the registry and clears the pointer, the names and the remembered place; the key
    /// is not valid after.
    void reset();

    /// Remembers where a lookup under the mutex found the entry's value (OProfile F8), when the
    /// key is bound; binding again or resetting forgets it.
    void remember(const vos::OProfile::Place& place);
    /// The remembered value as interface text, converted under the mutex, while the key is bound
    /// and the place is still good (no change of the model since); nothing otherwise.
    [[nodiscard]] std::optional<rtl::OUString> rememberedText() const;

    /// Whether the key is bound.
    [[nodiscard]] bool isValid() const;

    /// The validity guard: a view of a bound key. An unbound key is reset again and the call
    /// raises InvalidRegistryException (empty message, no context).
    [[nodiscard]] View guard();
    /// The same guard without taking copies, for operations that touch nothing else.
    void check();

    /// The names as they are now (empty when not bound), read under the mutex.
    [[nodiscard]] String section() const;
    [[nodiscard]] String entry() const;

    [[nodiscard]] vos::OMutex& mutex() const { return *mutex_; }
    [[nodiscard]] const std::shared_ptr<vos::OMutex>& sharedMutex() const { return mutex_; }

private:
    /// The failing end of the guard: resets and raises InvalidRegistryException.
    [[noreturn]] void resetAndRaise();
    /// Whether the fields make a bound key; the caller holds the mutex.
    [[nodiscard]] bool isBoundLocked() const;

    const std::shared_ptr<vos::OMutex> mutex_;
    const int nameCount_;
    XSimpleRegistryRef registry_;
    ProfileCache* cache_ = nullptr;
    String section_;
    String entry_;
    vos::OProfile::Place place_;
};
