// LayerListener is the property change listener that a Settings object registers on a defaults
// profile: it hands each change event to a function of the Settings object's state, which
// decides whether the change shows through the layers above, until it is deactivated
// (CallbackListener). Owned by counted references (its subscription's and the manager's listener
// container's); the active flag is atomic, the function is set once at construction.
#pragma once

#include "quellon/settings/CallbackListener.hpp"

#include "quellon/runtime/XEntryChangeListener.hpp"
#include "quellon/runtime/XPropertyChangeListener.hpp"

#include <functional>

namespace quellon {

/// A property change listener that passes its events to a std::function.
class LayerListener : public CallbackListener<std::function<void(const PropertyChangeEvent&)>,
                                              XPropertyChangeListener, XEntryChangeListener> {
public:
    /// A new active listener that calls callback.
    [[nodiscard]] static Reference<LayerListener> create(Callback callback);

    /// Calls the callback with the event.
    void propertyChange(const PropertyChangeEvent& event) override;
    /// As propertyChange: the event of a section's entry, named section + "/" + entry.
    void entryChange(const PropertyChangeEvent& event) override;

private:
    template <class T, class... Arguments>
    friend Reference<T> usr::makeReference(Arguments&&... arguments);

    using CallbackListener::CallbackListener;
    ~LayerListener() override = default;
};

} // namespace quellon
