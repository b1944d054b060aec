#include "quellon/settings/Subscription.hpp"

#include <utility>

namespace quellon {

Subscription::Subscription(std::function<void()> cancel)
    : cancel_(std::move(cancel)) {}

Subscription::Subscription(Subscription&& other) noexcept
    : cancel_(std::exchange(other.cancel_, nullptr)) {}

Subscription& Subscription::operator=(Subscription&& other) noexcept {
    if (this != &other) {
        cancel();
        cancel_ = std::exchange(other.cancel_, nullptr);
    }
    return *this;
}

Subscription::~Subscription() {
    cancel();
}

void Subscription::cancel() noexcept {
    const std::function<void()> cancel = std::exchange(cancel_, nullptr);
    if (!cancel) {
        return;
    }
    try {
        cancel();
    } catch (...) {
        // A manager that fails to remove a listener has nothing left to tell this one: it is
        // deactivated before the removal is tried.
    }
}

} // namespace quellon
