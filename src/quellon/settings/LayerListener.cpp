/*
 * Creates counted listeners and sends both kinds of change event, a property's and an entry's,
 * down the same path to one callback.
 */
#include "quellon/settings/LayerListener.hpp"

#include <utility>

namespace quellon {

Reference<LayerListener> LayerListener::create(Callback callback) {
    return usr::makeReference<LayerListener>(std::move(callback));
}

void LayerListener::propertyChange(const PropertyChangeEvent& event) {
    call(event);
}

void LayerListener::entryChange(const PropertyChangeEvent& event) {
    call(event);
}

} // namespace quellon
