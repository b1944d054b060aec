/*
 * Passes each modify event to the callback through call, without the event, since the callback
 * takes no arguments.
 */
#include "quellon/settings/DirectoryListener.hpp"

#include <utility>

namespace quellon {

Reference<DirectoryListener> DirectoryListener::create(Callback callback) {
    return usr::makeReference<DirectoryListener>(std::move(callback));
}

void DirectoryListener::modified(const EventObject&) {
    call();
}

} // namespace quellon
