// CallbackListener is the common part of the listeners behind Settings' subscriptions: it holds
// the application's callback and calls it for each event until it is deactivated, keeping
// itself alive while the callback runs. The derived listener turns its events into the
// callback's arguments. Owned by counted references (its subscription's and the manager's
// listener container's); the active flag is atomic, the callback is set once at construction.
#pragma once

#include "quellon/runtime/EventObject.hpp"
#include "quellon/runtime/Implements.hpp"
#include "quellon/runtime/OWeakObject.hpp"
#include "quellon/runtime/Reference.hpp"

#include <atomic>
#include <utility>

namespace quellon {

/// A listener for the listener interfaces Interfaces that calls a callback of type Function.
template <class Function, class... Interfaces>
class CallbackListener : public usr::Implements<usr::OWeakObject, Interfaces...> {
public:
    /// The callback of the subscription.
    using Callback = Function;

    /// Nothing: the subscription removes the listener, if the manager still lives.
    void disposing(const EventObject&) override {}
    /// No call of the callback begins after this.
    void deactivate() { active_ = false; }
    /// True until deactivate() is called.
    [[nodiscard]] bool active() const { return active_; }

protected:
    /// A new active listener that calls callback.
    explicit CallbackListener(Callback callback)
        : callback_(std::move(callback)) {}
    ~CallbackListener() override = default;

    /// Calls the callback with arguments, unless the listener was deactivated; the listener
    /// stays alive until the callback returns, even when the callback cancels its subscription.
    template <class... Arguments>
    void call(const Arguments&... arguments) {
        if (!active_) {
            return;
        }
        const Reference<CallbackListener> keep(this);
        callback_(arguments...);
    }

private:
    const Callback callback_;
    std::atomic<bool> active_{true};
};

} // namespace quellon
