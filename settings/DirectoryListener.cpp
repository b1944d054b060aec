/*
 * Forwards modify events to a stored callback, behind a flag tested for each event.
 */
#include "settings/DirectoryListener.hpp"

#include <utility>

namespace quellon {

DirectoryListener::DirectoryListener(Callback callback)
    : callback_(std::move(callback)) {}

Reference<DirectoryListener> DirectoryListener::create(Callback callback) {
    return usr::makeReference<DirectoryListener>(std::move(callback));
}

void DirectoryListener::modified(const EventObject&) {
    // Read once per event: deactivating during the callback stops later events, not this one.
    if (!active_) {
        return;
    }
    const Reference<DirectoryListener> keep(this);
    callback_();
}

void DirectoryListener::disposing(const EventObject&) {}

} // namespace quellon
