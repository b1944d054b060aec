/*
 * Ties a key to its registry through a counted reference, a cache pointer, up to two names and a
 * remembered place, all guarded by the registry's mutex. isBoundLocked() is the one test of
 * whether the tie stands, and the reading and checking methods go by it. guard() and check() clear
 * a broken binding completely before they raise, and after reset() only bind() can make the key
 * usable again.
 */
#include "quellon/registry/KeyBinding.hpp"

#include "quellon/profile/ProfileCache.hpp"
#include "quellon/registry/KeyName.hpp"
#include "quellon/runtime/InvalidRegistryException.hpp"
#include "quellon/runtime/OGuard.hpp"
#include "quellon/runtime/TextAppend.hpp"

#include <utility>

KeyBinding::KeyBinding(std::shared_ptr<vos::OMutex> mutex, int nameCount)
    : mutex_(std::move(mutex))
    , nameCount_(nameCount) {}

KeyBinding::KeyBinding(std::shared_ptr<vos::OMutex> mutex, int nameCount, const Target& target)
    : mutex_(std::move(mutex))
    , nameCount_(nameCount) {
    // Names are not tested here, so the maker must have done it, as EntryKey::impl_open does.
    // Without a registry or cache the key stays unbound and its first guarded use raises.
    if (!target.registry.is() || target.cache == nullptr) {
        return;
    }
    registry_ = target.registry;
    cache_ = target.cache;
    names_.assign(nameCount_ >= 1 ? target.section : std::string_view(),
                  nameCount_ >= 2 ? target.entry : std::string_view());
    place_ = target.place;
}

KeyBinding::~KeyBinding() = default;

void KeyBinding::bind(const XSimpleRegistryRef& registry, ProfileCache* cache,
                      const String& section, const String& entry) {
    // Comes before the tests, so that unusable arguments leave the key unbound and not on its
    // former target.
    reset();
    // Only the names the key uses count: with nameCount_ 1 a bad entry name is ignored and stored
    // as empty, with 2 it prevents the binding.
    const bool namesUsable = (nameCount_ < 1 || KeyName::isUsable(section)) &&
                             (nameCount_ < 2 || KeyName::isUsable(entry));
    if (!registry.is() || cache == nullptr || !namesUsable) {
        return;
    }
    vos::OGuard guard(*mutex_);
    registry_ = registry;
    cache_ = cache;
    names_.assign(nameCount_ >= 1 ? section.view() : std::string_view(),
                  nameCount_ >= 2 ? entry.view() : std::string_view());
}

void KeyBinding::reset() {
    XSimpleRegistryRef released;
    {
        vos::OGuard guard(*mutex_);
        released = std::move(registry_);
        cache_ = nullptr;
        names_.clear();
        place_ = vos::OProfile::Place{};
    }
    // The registry may end with this release; that happens after the mutex is let go.
}

void KeyBinding::remember(const vos::OProfile::Place& place) {
    vos::OGuard guard(*mutex_);
    if (isBoundLocked()) {
        place_ = place;
    }
}

std::optional<rtl::OUString> KeyBinding::rememberedText() const {
    vos::OGuard guard(*mutex_);
    if (!isBoundLocked()) {
        return std::nullopt;
    }
    const std::optional<std::string_view> value = cache_->valueAt(place_);
    if (!value) {
        return std::nullopt;
    }
    // The value is only a view, so it is converted while the mutex still keeps the model from
    // changing.
    std::u16string units;
    appendUtf16Of(units, *value);
    return rtl::OUString(std::move(units));
}

bool KeyBinding::isValid() const {
    vos::OGuard guard(*mutex_);
    return isBoundLocked();
}

KeyBinding::View KeyBinding::guard() {
    {
        vos::OGuard guard(*mutex_);
        if (isBoundLocked()) {
            return View{registry_, cache_, String(names_.section()), String(names_.entry())};
        }
    }
    // Called after the block has let the mutex go, so that reset() can release what may be the
    // last registry reference with no lock held.
    resetAndRaise();
}

void KeyBinding::check() {
    {
        vos::OGuard guard(*mutex_);
        if (isBoundLocked()) {
            return;
        }
    }
    resetAndRaise();
}

void KeyBinding::resetAndRaise() {
    reset();
    throw InvalidRegistryException();
}

String KeyBinding::section() const {
    vos::OGuard guard(*mutex_);
    return String(names_.section());
}

String KeyBinding::entry() const {
    vos::OGuard guard(*mutex_);
    return String(names_.entry());
}

bool KeyBinding::isBoundLocked() const {
    // The caller holds the mutex. A section with an empty entry name is bound for nameCount_ 1 but
    // not for 2.
    return registry_.is() && cache_ != nullptr && (nameCount_ < 1 || !names_.section().empty()) &&
           (nameCount_ < 2 || !names_.entry().empty());
}
