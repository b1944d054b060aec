// WatchCommand is qconfig's watch: it makes an open configuration manager watch its profile
// (XProfileWatch) and prints, through an EventReporter on the output stream, one line for each
// entry change that others save, until SIGINT or SIGTERM arrives, the profile is deleted, or the
// output's reader goes away. The lines are written on the library's watcher thread (or, where
// inotify cannot be used, on this thread, which then reads the profile every half second); this
// thread only waits. Used by one thread.
#pragma once

#include "tools/qconfig/ExitStatus.hpp"

#include "runtime/InterfaceReferences.hpp"

#include <optional>
#include <ostream>
#include <string>

namespace qconfig {

class WatchCommand {
public:
    /// The watch of manager, an open configuration manager, printing to out.
    WatchCommand(XInterfaceRef manager, std::ostream& out)
        : manager_(std::move(manager))
        , out_(out) {}
    WatchCommand(const WatchCommand&) = delete;
    WatchCommand& operator=(const WatchCommand&) = delete;

    /// Watches the entries of key (SECTION or SECTION/ENTRY, which need not exist yet), or,
    /// without one, of every section the profile has now. Success after SIGINT, SIGTERM or the
    /// profile's deletion; Failure, with the output stream set bad, when the output was closed.
    /// Throws a CommandFailure when the manager cannot watch.
    [[nodiscard]] ExitStatus run(const std::optional<std::string>& key);

private:
    /// Waits until the watch ends and answers how it ended.
    [[nodiscard]] ExitStatus wait(const std::string& file, int stopSignals);

    const XInterfaceRef manager_;
    std::ostream& out_;
};

} // namespace qconfig
