/// \file
/// XProfileWatch is the extension interface of the configuration managers (found with
/// queryInterface) that makes a manager watch its profile file for changes made by other
/// processes and report them to its listeners as ordinary change events.
/// Implementations do their own locking.
#pragma once

#include "quellon/runtime/Reference.hpp"
#include "quellon/runtime/Usr_XInterface.hpp"

/// The identifier of XProfileWatch, for queryInterface and `Reference(source, USR_QUERY)`.
[[nodiscard]] inline Uik XProfileWatch_getSmartUik() {
    return Uik{1002};
}

/// The extension interface of the configuration managers (found with queryInterface) that watches
/// the open profile for changes made by other processes and reports them to the manager's listeners
/// as ordinary change events. The manager's watcher thread takes each change in under the
/// manager's lock, releases it and only then calls the listeners, on that thread (or queues the
/// events, see XWatchQueue): a listener may block, take the application's locks and call back into
/// the manager from any thread. stopWatching waits for a delivery under way; after it returns no
/// callback of the watch begins.
class XProfileWatch : public Usr_XInterface {
public:
    /// The identifier of this interface (XProfileWatch_getSmartUik).
    [[nodiscard]] static Uik getSmartUik() { return XProfileWatch_getSmartUik(); }

    /// Starts watching the open profile, with delivery on the watcher thread; true when the
    /// manager now watches it (false while no file is open). Watching ends when the profile is
    /// closed or stopWatching is called.
    [[nodiscard]] virtual bool startWatching() = 0;
    /// Stops watching; nothing when the manager does not watch.
    virtual void stopWatching() = 0;
    /// True while the manager watches its profile.
    [[nodiscard]] virtual bool isWatching() = 0;
};

/// A counted reference to a XProfileWatch.
using XProfileWatchRef = Reference<XProfileWatch>;
