// ChangeListener is the property change listener behind Settings::onChange: it turns each change
// event into a quellon::Change and calls the application's callback with it, until it is
// deactivated. It offers XEntryChangeListener, so that the events of a section name their entry.
// Owned by counted references (its subscription's and the manager's listener container's); the
// active flag is atomic, the callback is set once at construction.
#pragma once

#include "settings/Change.hpp"

#include "runtime/Implements.hpp"
#include "runtime/OWeakObject.hpp"
#include "runtime/XEntryChangeListener.hpp"
#include "runtime/XPropertyChangeListener.hpp"

#include <atomic>
#include <functional>

namespace quellon {

/// A property change listener that calls a std::function.
class ChangeListener
    : public usr::Implements<usr::OWeakObject, XPropertyChangeListener, XEntryChangeListener> {
public:
    /// The callback of a change subscription.
    using Callback = std::function<void(const Change&)>;

    /// A new active listener that calls callback.
    [[nodiscard]] static Reference<ChangeListener> create(Callback callback);

    /// Calls the callback with the change, unless the listener was deactivated; the listener
    /// stays alive until the callback returns, even when the callback cancels its subscription.
    void propertyChange(const PropertyChangeEvent& event) override;
    /// As propertyChange: the event of a section's entry, named section + "/" + entry.
    void entryChange(const PropertyChangeEvent& event) override;
    /// Nothing: the subscription removes the listener, if the manager still lives.
    void disposing(const EventObject& event) override;
    /// No call of the callback begins after this.
    void deactivate() { active_ = false; }

private:
    template <class T, class... Arguments>
    friend Reference<T> usr::makeReference(Arguments&&... arguments);

    explicit ChangeListener(Callback callback);
    ~ChangeListener() override = default;

    const Callback callback_;
    std::atomic<bool> active_{true};
};

} // namespace quellon
