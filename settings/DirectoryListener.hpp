// DirectoryListener is the modify listener behind Settings::onDirectoryChange: it calls the
// application's callback after each change of a watched directory entry, until it is
// deactivated. Owned by counted references (its subscription's and the manager's listener
// container's); the active flag is atomic, the callback is set once at construction.
#pragma once

#include "runtime/Implements.hpp"
#include "runtime/OWeakObject.hpp"
#include "runtime/XModifyListener.hpp"

#include <atomic>
#include <functional>

namespace quellon {

/// A modify listener that calls a std::function.
class DirectoryListener : public usr::Implements<usr::OWeakObject, XModifyListener> {
public:
    /// The callback of a directory subscription.
    using Callback = std::function<void()>;

    /// A new active listener that calls callback.
    [[nodiscard]] static Reference<DirectoryListener> create(Callback callback);

    /// Calls the callback, unless the listener was deactivated; the listener stays alive until
    /// the callback returns, even when the callback cancels its subscription.
    void modified(const EventObject& event) override;
    /// Nothing: the subscription removes the listener, if the manager still lives.
    void disposing(const EventObject& event) override;
    /// No call of the callback begins after this.
    void deactivate() { active_ = false; }

private:
    template <class T, class... Arguments>
    friend Reference<T> usr::makeReference(Arguments&&... arguments);

    explicit DirectoryListener(Callback callback);
    ~DirectoryListener() override = default;

    const Callback callback_;
    std::atomic<bool> active_{true};
};

} // namespace quellon
