// quellon::Subscription is the handle of one change callback (Settings::onChange,
// Settings::onDirectoryChange): while it lives the callback is called; when it ends, or cancel()
// is called, the callback is removed. It holds the configuration manager weakly, so it never
// keeps a profile open: ended after its Settings object, it has nothing left to remove. It may be
// ended inside its own callback; the callback then runs to its end and is not called again.
// Moved, not copied; one Subscription object is not locked.
#pragma once

#include "quellon/settings/SettingsApi.hpp"

#include <functional>

namespace quellon {

/// A registered callback, removed when the object ends.
class QUELLON_SETTINGS_API Subscription {
public:
    /// A subscription to nothing.
    Subscription() = default;
    /// A subscription that calls cancel once, when it ends or is cancelled.
    explicit Subscription(std::function<void()> cancel);
    /// Takes over other's callback; other then holds none.
    Subscription(Subscription&& other) noexcept;
    /// Cancels the callback held, then takes over other's.
    Subscription& operator=(Subscription&& other) noexcept;
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;
    /// cancel().
    ~Subscription();

    /// Removes the callback now: no call of it begins afterwards. Later calls do nothing.
    void cancel() noexcept;
    /// True until the callback is removed.
    [[nodiscard]] bool active() const { return static_cast<bool>(cancel_); }

private:
    std::function<void()> cancel_;
};

} // namespace quellon
