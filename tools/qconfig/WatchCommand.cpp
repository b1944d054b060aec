/*
 * Follows a profile and prints its changes from a single poll loop. run() files one reporter under
 * each watched name, starts the queued delivery and hands over to wait(). There a dispatch makes
 * the reporter write into a string stream, whose text moves to the output queue and from there to
 * the descriptor. The listeners and stop signals are set up before the delivery starts, and the
 * watching is stopped however the loop ends.
 */
#include "tools/qconfig/WatchCommand.hpp"

#include "tools/qconfig/CommandFailure.hpp"
#include "tools/qconfig/DescriptorOutput.hpp"
#include "tools/qconfig/EventReporter.hpp"
#include "tools/qconfig/KeyArgument.hpp"
#include "tools/qconfig/OutputQueue.hpp"
#include "tools/qconfig/StopSignals.hpp"

#include "quellon/platform/FileLocation.hpp"
#include "quellon/platform/FileNameWatch.hpp"
#include "quellon/runtime/TextConversion.hpp"
#include "quellon/runtime/XConfigManager.hpp"
#include "quellon/runtime/XProfileWatch.hpp"
#include "quellon/runtime/XRegistryKey.hpp"
#include "quellon/runtime/XSimpleRegistry.hpp"
#include "quellon/runtime/XWatchQueue.hpp"

#include <cerrno>
#include <poll.h>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace qconfig {

namespace {

/// How often the profile's folder is checked for the deletion when inotify cannot be used.
constexpr int checkIntervalMilliseconds = 500;

/// The names to watch: the key, or every section of the profile.
std::vector<std::string> watchedNames(const std::optional<std::string>& key,
                                      const XRegistryKeyRef& root) {
    if (key) {
        return {KeyArgument::entryOrSection(*key).path()};
    }
    // Listed once, so a section created later is not watched unless it was named as the key.
    std::vector<std::string> names;
    for (const rtl::OUString& section : root->getKeyNames()) {
        names.push_back(OUStringToString(section).str());
    }
    return names;
}

/// True when nothing is left at the profile's name in its folder (a dangling link counts as
/// nothing).
bool deleted(const FileLocation& profile) {
    struct stat status {};
    // Only ENOENT counts: another error, such as a denied access, does not show that the file is
    // gone, and the watch goes on.
    return !profile.status(status) && errno == ENOENT;
}

} // namespace

ExitStatus WatchCommand::run(const std::optional<std::string>& key) {
    const XProfileWatchRef watch(manager_, USR_QUERY);
    const XWatchQueueRef queue(manager_, USR_QUERY);
    const XConfigManagerRef config(manager_, USR_QUERY);
    const XSimpleRegistryRef registry(manager_, USR_QUERY);
    if (!watch.is() || !queue.is() || !config.is() || !registry.is()) {
        throw CommandFailure(ExitStatus::Failure, "the component library offers no profile watch");
    }
    const std::string file = OUStringToString(registry->getURL()).str();
    std::ostringstream lines;
    const Reference<EventReporter> reporter = EventReporter::create(lines, "");
    for (const std::string& name : watchedNames(key, registry->getRootKey())) {
        config->addPropertyChangeListener(Utf8ToOUString(name),
                                          reporter->asPropertyChangeListener());
    }
    const FileLocation profile = FileLocation::of(file);
    const StopSignals signals;
    if (!profile.valid() || !signals.valid() || queue->getPollDescriptor() < 0 ||
        !queue->startQueuedWatching()) {
        throw CommandFailure(ExitStatus::Failure, "cannot watch " + file);
    }
    // The queue writes to the descriptor directly, past the buffer of out_, so text still held
    // there has to go first to keep its place.
    out_.flush();
    FileNameWatch names(file);
    OutputQueue output(STDOUT_FILENO);
    ExitStatus status = ExitStatus::Failure;
    try {
        status = wait(file, signals.descriptor(), profile, names, lines, output);
    } catch (...) {
        // An exception from the loop must not leave the manager watching, so the watch is stopped
        // here before it travels on.
        watch->stopWatching();
        throw;
    }
    watch->stopWatching();
    if (status != ExitStatus::Success) {
        out_.setstate(std::ios::badbit);
    }
    return status;
}

ExitStatus WatchCommand::wait(const std::string& file, int stopSignals, const FileLocation& profile,
                              FileNameWatch& names, std::ostringstream& lines,
                              OutputQueue& output) {
    const XWatchQueueRef queue(manager_, USR_QUERY);
    // With -1 poll sleeps until a descriptor is ready; without a usable folder watch it wakes at
    // least every 500 ms, so that the deletion check below gets its turn.
    const int timeout = names.valid() ? -1 : checkIntervalMilliseconds;
    for (;;) {
        // POLLOUT is asked for only while text is waiting; otherwise an output ready for writing
        // would wake poll at once, again and again. POLLERR and POLLHUP are reported even when no
        // event is asked for.
        const short writable = output.waiting() ? POLLOUT : 0;
        // The checks below use these positions: 0 stop, 1 queue, 2 folder, 3 output. Building the
        // array anew clears revents, so after an EINTR nothing looks ready.
        pollfd waits[4] = {{stopSignals, POLLIN, 0},
                           {queue->getPollDescriptor(), POLLIN, 0},
                           {names.descriptor(), POLLIN, 0},
                           {output.descriptor(), writable, 0}};
        if (poll(waits, 4, timeout) < 0 && errno != EINTR) {
            throw CommandFailure(ExitStatus::Failure, "cannot wait for changes of " + file);
        }
        // Tested first, so a stop wins over changes and output that are ready in the same round;
        // text still queued is not written.
        if (waits[0].revents != 0) {
            return ExitStatus::Success;
        }
        if ((waits[3].revents & (POLLERR | POLLHUP)) != 0) {
            // The reader of a pipe went away.
            DescriptorOutput::failOn(out_, EPIPE);
            return ExitStatus::Failure;
        }
        if ((waits[3].revents & POLLOUT) != 0 && !output.writeSome()) {
            DescriptorOutput::failOn(out_, errno);
            return ExitStatus::Failure;
        }
        if (waits[1].revents != 0) {
            // Runs the reporter on this thread, which fills lines; the stream is then emptied so
            // that the next dispatch does not print the same text twice.
            static_cast<void>(queue->dispatch());
            output.append(lines.view());
            lines.str({});
            if (!output.writeSome()) {
                DescriptorOutput::failOn(out_, errno);
                return ExitStatus::Failure;
            }
        }
        if (waits[2].revents != 0) {
            // Takes the pending events off the descriptor, which would otherwise stay readable and
            // keep poll from sleeping.
            static_cast<void>(names.takeEvents());
        }
        // A folder event alone does not end the watch: if a file is found at the name again, as
        // after a save that replaces it, the loop goes on.
        if ((waits[2].revents != 0 || !names.valid()) && deleted(profile)) {
            return ExitStatus::Success;
        }
    }
}

} // namespace qconfig
