/*
 * Passes a disposing event on to a manager if its weak adapter can still be upgraded to a
 * reference.
 */
#include "config/DisposalListener.hpp"

DisposalListener::DisposalListener(XWeak& manager)
    : manager_(manager.queryAdapter()) {}

DisposalListener::~DisposalListener() {
    // Pairs with queryAdapter in the constructor, whose raw pointer is held until here.
    manager_->release();
}

bool DisposalListener::queryInterface(Uik uik, XInterfaceRef& out) {
    if (uik == XEventListener::getSmartUik()) {
        out = static_cast<XEventListener*>(this);
        return true;
    }
    return usr::OWeakObject::queryInterface(uik, out);
}

void DisposalListener::disposing(const EventObject& event) {
    const XEventListenerRef manager(manager_->upgrade(), USR_QUERY);
    if (manager.is()) {
        manager->disposing(event);
    }
}
