// ChangeListener is the property change listener behind Settings::onChange: it turns each change
// event into a quellon::Change and calls the application's callback with it, until it is
// deactivated (CallbackListener). It offers XEntryChangeListener, so that the events of a
// section name their entry. Owned by counted references (its subscription's and the manager's
// listener container's); the active flag is atomic, the callback is set once at construction.
#pragma once

#include "quellon/settings/CallbackListener.hpp"
#include "quellon/settings/Change.hpp"

#include "quellon/runtime/XEntryChangeListener.hpp"
#include "quellon/runtime/XPropertyChangeListener.hpp"

#include <functional>

namespace quellon {

/// A property change listener that calls a std::function.
class ChangeListener : public CallbackListener<std::function<void(const Change&)>,
                                               XPropertyChangeListener, XEntryChangeListener> {
public:
    /// A new active listener that calls callback.
    [[nodiscard]] static Reference<ChangeListener> create(Callback callback);

    /// Calls the callback with the change (CallbackListener::call).
    void propertyChange(const PropertyChangeEvent& event) override;
    /// As propertyChange: the event of a section's entry, named section + "/" + entry.
    void entryChange(const PropertyChangeEvent& event) override;

private:
    template <class T, class... Arguments>
    friend Reference<T> usr::makeReference(Arguments&&... arguments);

    using CallbackListener::CallbackListener;
    ~ChangeListener() override = default;
};

} // namespace quellon
