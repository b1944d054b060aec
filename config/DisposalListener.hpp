// DisposalListener is the event listener that a configuration manager registers at its service
// manager in its own place. It holds the manager weakly, through the manager's weak anchor, so the
// service manager neither keeps a released manager alive nor reaches one that has ended; while the
// manager lives, the service manager's disposing is passed on to it. Owned by counted references
// (the service manager's listener group and the manager); the anchor's lock is its only lock.
#pragma once

#include "runtime/OWeakObject.hpp"
#include "runtime/WeakAnchor.hpp"
#include "runtime/XEventListener.hpp"

class DisposalListener : public XEventListener, public usr::OWeakObject {
public:
    /// Points weakly to manager. Safe inside the manager's constructor: it neither counts the
    /// manager nor asks it for an interface.
    explicit DisposalListener(XWeak& manager);

    USR_FORWARD_TO_OWEAKOBJECT
    bool queryInterface(Uik uik, XInterfaceRef& out) override;

    /// Calls the manager's disposing with event while the manager lives (holding a counted
    /// reference to it for the call); nothing once it has ended.
    void disposing(const EventObject& event) override;

protected:
    ~DisposalListener() override;

private:
    usr::WeakAnchor* const manager_;
};
