#include "quellon/platform/FileNameWatch.hpp"

#include "quellon/platform/FileLocation.hpp"

#include <array>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <sys/inotify.h>
#include <unistd.h>

namespace {

/// What a watched folder reports: a file closed after writing (an editor's rewrite in place), a
/// name renamed to or from, a name deleted. A new file is reported when its writer closes it.
constexpr std::uint32_t watchedEvents =
    IN_CLOSE_WRITE | IN_MOVED_TO | IN_MOVED_FROM | IN_DELETE | IN_ONLYDIR;

/// The file that path finally names, links followed; the path itself when it cannot be resolved
/// (a missing file or a dangling link).
std::string finalTarget(const std::string& path) {
    const std::unique_ptr<char, decltype(&std::free)> resolved(realpath(path.c_str(), nullptr),
                                                               &std::free);
    return resolved ? std::string(resolved.get()) : path;
}

/// The folder part of an absolute file path ("/" for a file in the root).
std::string folderOf(const std::string& file) {
    const std::size_t slash = file.rfind('/');
    return slash == 0 || slash == std::string::npos ? "/" : file.substr(0, slash);
}

/// The name part of a file path.
std::string nameOf(const std::string& file) {
    const std::size_t slash = file.rfind('/');
    return slash == std::string::npos ? file : file.substr(slash + 1);
}

} // namespace

FileNameWatch::FileNameWatch(std::string path)
    : path_(std::move(path))
    , descriptor_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    if (descriptor_ >= 0 && !watchNames()) {
        ::close(descriptor_);
        descriptor_ = -1;
    }
}

FileNameWatch::~FileNameWatch() {
    if (descriptor_ >= 0) {
        ::close(descriptor_);
    }
}

bool FileNameWatch::takeEvents() {
    alignas(inotify_event) std::array<char, 16 * (sizeof(inotify_event) + NAME_MAX + 1)> buffer;
    bool concerned = false;
    rewritten_ = false;
    for (;;) {
        const ssize_t got = read(descriptor_, buffer.data(), buffer.size());
        if (got <= 0) {
            if (got < 0 && errno == EINTR) {
                continue;
            }
            break;
        }
        for (ssize_t at = 0; at < got;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer.data() + at);
            const bool lost = (event->mask & IN_Q_OVERFLOW) != 0;
            const bool named = event->len > 0 && concerns(event->wd, event->name);
            concerned = concerned || lost || named;
            rewritten_ = rewritten_ || lost || (named && (event->mask & IN_CLOSE_WRITE) != 0);
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
    if (concerned && finalTarget(path_) != target_) {
        removeWatches();
        static_cast<void>(watchNames());
    }
    return concerned;
}

bool FileNameWatch::watchNames() {
    target_ = finalTarget(path_);
    return watchName(path_) && (target_ == path_ || watchName(target_));
}

bool FileNameWatch::watchName(const std::string& file) {
    // The folder is watched through its open descriptor: that takes paths of any length. Where
    // /proc is missing, the folder's path serves.
    const FileLocation location = FileLocation::of(file);
    int handle = -1;
    if (location.valid()) {
        const std::string opened =
            "/proc/self/fd/" + std::to_string(location.directory().descriptor());
        handle = inotify_add_watch(descriptor_, opened.c_str(), watchedEvents);
    }
    if (handle < 0) {
        handle = inotify_add_watch(descriptor_, folderOf(file).c_str(), watchedEvents);
    }
    if (handle < 0) {
        return false;
    }
    watches_.push_back({handle, nameOf(file)});
    return true;
}

bool FileNameWatch::concerns(int handle, const char* name) const {
    for (const Watch& watch : watches_) {
        if (watch.handle == handle && watch.name == name) {
            return true;
        }
    }
    return false;
}

void FileNameWatch::removeWatches() {
    for (const Watch& watch : watches_) {
        inotify_rm_watch(descriptor_, watch.handle);
    }
    watches_.clear();
}
