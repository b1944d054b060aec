// KeyBinding is the state that every registry key holds: a counted handle to the registry's
// mutex, a counted reference to the registry, a plain pointer to its profile cache, the key's
// names and, for an entry key, where its value was found. Each key object owns one. The registry's
// mutex guards every field but the mutex handle, which never changes and keeps the mutex usable
// after the registry has ended; a binding made bound (the Target constructor) and one that ends
// are not shared with another thread, so neither takes the mutex.
#pragma once

#include "quellon/profile/OProfile.hpp"
#include "quellon/registry/KeyNames.hpp"
#include "quellon/runtime/InterfaceReferences.hpp"
#include "quellon/runtime/OGuard.hpp"
#include "quellon/runtime/OMutex.hpp"
#include "quellon/runtime/String.hpp"
#include "quellon/runtime/XSimpleRegistry.hpp"

#include <memory>
#include <optional>
#include <string_view>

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

    /// The fields of a bound key as they are, lent under the mutex to an operation of whileBound.
    struct Bound {
        const XSimpleRegistryRef& registry;
        ProfileCache& cache;
        std::string_view section;
        std::string_view entry;
    };

    /// What a new entry key is bound to: the registry, its cache, the names and where a lookup
    /// under the mutex found the value.
    struct Target {
        const XSimpleRegistryRef& registry;
        ProfileCache* cache = nullptr;
        std::string_view section;
        std::string_view entry;
        vos::OProfile::Place place;
    };

    /// An unbound (not valid) binding that needs nameCount usable names (0, 1 or 2) to be valid.
    KeyBinding(std::shared_ptr<vos::OMutex> mutex, int nameCount);
    /// A binding bound at once to target, whose names the caller found usable
    /// (KeyName::isUsableText), remembering its place; for a key that no other thread can reach
    /// yet, so the mutex is not taken. Not valid when the reference is empty or the pointer null.
    KeyBinding(std::shared_ptr<vos::OMutex> mutex, int nameCount, const Target& target);
    /// Lets the registry go without the mutex: no other thread can reach an ending key.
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
    /// The validity guard around operation: runs operation(Bound) under the mutex, one
    /// acquisition and no copies, when the key is bound, and answers its result; an unbound key
    /// is reset and raises InvalidRegistryException. The fields lent stay the key's own.
    template <class Operation>
    decltype(auto) whileBound(Operation&& operation) {
        {
            vos::OGuard guard(*mutex_);
            if (isBoundLocked()) {
                return operation(Bound{registry_, *cache_, names_.section(), names_.entry()});
            }
        }
        resetAndRaise();
    }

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
    KeyNames names_;
    vos::OProfile::Place place_;
};
