// WatchCommand is qconfig's watch: it makes an open configuration manager watch its profile with
// queued delivery (XWatchQueue) and prints, through an EventReporter, one line for each entry
// change that others save, until SIGINT or SIGTERM arrives, the profile is deleted, or the
// output's reader goes away. One loop on this thread waits for all of them (the stop signals'
// signalfd, the queue's descriptor, the profile's folder and the output): the events are
// dispatched here and their lines written from an OutputQueue only as far as the output takes
// them, so neither a stalled reader nor a lock holds up the stop. Used by one thread.
#pragma once

#include "tools/qconfig/ExitStatus.hpp"

#include "quellon/runtime/InterfaceReferences.hpp"

#include <optional>
#include <ostream>
#include <string>

class FileLocation;
class FileNameWatch;

namespace qconfig {

class EventReporter;
class OutputQueue;

class WatchCommand {
public:
    /// The watch of manager, an open configuration manager, printing to the standard output
    /// (out is flushed before and then left alone; it is set bad when the output failed).
    WatchCommand(XInterfaceRef manager, std::ostream& out)
        : manager_(std::move(manager))
        , out_(out) {}
    WatchCommand(const WatchCommand&) = delete;
    WatchCommand& operator=(const WatchCommand&) = delete;

    /// Watches the entries of key (SECTION or SECTION/ENTRY, which need not exist yet), or,
    /// without one, of every section the profile has now. Success after SIGINT, SIGTERM or the
    /// profile's deletion (decided in the folder opened at the start, so a renamed or moved
    /// folder is followed); Failure, with the output stream set bad, when the output was closed.
    /// Throws a CommandFailure when the manager cannot watch.
    [[nodiscard]] ExitStatus run(const std::optional<std::string>& key);

private:
    /// The loop: waits until the watch ends and answers how it ended.
    [[nodiscard]] ExitStatus wait(const std::string& file, int stopSignals,
                                  const FileLocation& profile, FileNameWatch& names,
                                  std::ostringstream& lines, OutputQueue& output);

    const XInterfaceRef manager_;
    std::ostream& out_;
};

} // namespace qconfig
