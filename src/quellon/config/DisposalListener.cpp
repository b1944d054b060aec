/*
 * Turns the weak reference into a counted one for each event and drops the event when that yields
 * nothing.
 */
#include "quellon/config/DisposalListener.hpp"

#include <utility>

DisposalListener::DisposalListener(usr::WeakReference<XEventListener> manager)
    : manager_(std::move(manager)) {}

DisposalListener::~DisposalListener() = default;

void DisposalListener::disposing(const EventObject& event) {
    if (const XEventListenerRef manager = manager_.get(); manager.is()) {
        manager->disposing(event);
    }
}
