#include "tools/qconfig/WatchCommand.hpp"

#include "tools/qconfig/CommandFailure.hpp"
#include "tools/qconfig/EventReporter.hpp"
#include "tools/qconfig/KeyArgument.hpp"
#include "tools/qconfig/StopSignals.hpp"
#include "tools/qconfig/WatchReporter.hpp"

#include "platform/FileNameWatch.hpp"
#include "runtime/TextConversion.hpp"
#include "runtime/XConfigManager.hpp"
#include "runtime/XProfileWatch.hpp"
#include "runtime/XRegistryKey.hpp"
#include "runtime/XSimpleRegistry.hpp"

#include <cerrno>
#include <poll.h>
#include <unistd.h>
#include <vector>

namespace qconfig {

namespace {

/// How often the profile is read when inotify cannot be used, so that the library's checks on
/// reads run (it checks at most every 500 ms).
constexpr int readIntervalMilliseconds = 500;

/// The names to watch: the key, or every section of the profile.
std::vector<std::string> watchedNames(const std::optional<std::string>& key,
                                      const XRegistryKeyRef& root) {
    if (key) {
        return {KeyArgument::entryOrSection(*key).path()};
    }
    std::vector<std::string> names;
    for (const rtl::OUString& section : root->getKeyNames()) {
        names.push_back(OUStringToString(section).str());
    }
    return names;
}

/// True when nothing is left at path (a dangling link counts as nothing).
bool deleted(const std::string& path) {
    return access(path.c_str(), F_OK) != 0 && errno == ENOENT;
}

} // namespace

ExitStatus WatchCommand::run(const std::optional<std::string>& key) {
    const XProfileWatchRef watch(manager_, USR_QUERY);
    const XConfigManagerRef config(manager_, USR_QUERY);
    const XSimpleRegistryRef registry(manager_, USR_QUERY);
    if (!watch.is() || !config.is() || !registry.is()) {
        throw CommandFailure(ExitStatus::Failure, "the component library offers no profile watch");
    }
    const std::string file = OUStringToString(registry->getURL()).str();
    const XRegistryKeyRef root = registry->getRootKey();
    const Reference<WatchReporter> reporter =
        WatchReporter::create(root, EventReporter::create(out_, ""));
    for (const std::string& name : watchedNames(key, root)) {
        if (name.find('/') == std::string::npos) {
            reporter->watchSection(name);
        }
        config->addPropertyChangeListener(
            StringToOUString(String(name)),
            XPropertyChangeListenerRef(static_cast<XPropertyChangeListener*>(reporter.get())));
    }
    const StopSignals signals;
    if (!signals.valid() || !watch->startWatching()) {
        throw CommandFailure(ExitStatus::Failure, "cannot watch " + file);
    }
    ExitStatus status = ExitStatus::Failure;
    try {
        status = wait(file, signals.descriptor());
    } catch (...) {
        watch->stopWatching();
        throw;
    }
    // The reporter writes on the watcher thread: the stream is touched here only after it ended.
    watch->stopWatching();
    if (status != ExitStatus::Success) {
        out_.setstate(std::ios::badbit);
    }
    return status;
}

ExitStatus WatchCommand::wait(const std::string& file, int stopSignals) {
    FileNameWatch names(file);
    const XSimpleRegistryRef registry(manager_, USR_QUERY);
    const int timeout = names.valid() ? -1 : readIntervalMilliseconds;
    for (;;) {
        pollfd waits[3] = {
            {stopSignals, POLLIN, 0}, {names.descriptor(), POLLIN, 0}, {STDOUT_FILENO, 0, 0}};
        if (poll(waits, 3, timeout) < 0 && errno != EINTR) {
            throw CommandFailure(ExitStatus::Failure, "cannot wait for changes of " + file);
        }
        if (waits[0].revents != 0) {
            return ExitStatus::Success;
        }
        if ((waits[2].revents & (POLLERR | POLLHUP)) != 0) {
            return ExitStatus::Failure;
        }
        if (waits[1].revents != 0) {
            static_cast<void>(names.takeEvents());
        } else if (!names.valid()) {
            static_cast<void>(registry->getRootKey()->getKeyNames());
        }
        if (deleted(file)) {
            return ExitStatus::Success;
        }
    }
}

} // namespace qconfig
