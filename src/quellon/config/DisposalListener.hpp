// DisposalListener is the event listener that a configuration manager registers at its service
// manager in its own place. It holds the manager through a weak reference, so the service manager
// neither keeps a released manager alive nor reaches one that has ended; while the manager lives,
// the service manager's disposing is passed on to it. Owned by counted references (the service
// manager's listener group and the manager); the weak anchor's lock is its only lock.
#pragma once

#include "quellon/runtime/Implements.hpp"
#include "quellon/runtime/OWeakObject.hpp"
#include "quellon/runtime/WeakReference.hpp"
#include "quellon/runtime/XEventListener.hpp"

class DisposalListener : public usr::Implements<usr::OWeakObject, XEventListener> {
public:
    /// Passes disposing on to manager while it lives.
    explicit DisposalListener(usr::WeakReference<XEventListener> manager);

    /// Calls the manager's disposing with event while the manager lives (holding a counted
    /// reference to it for the call); nothing once it has ended.
    void disposing(const EventObject& event) override;

protected:
    ~DisposalListener() override;

private:
    const usr::WeakReference<XEventListener> manager_;
};
