// FileNameWatch tells when the file that a path names may have been changed, replaced, deleted or
// made again. Saves replace a file by renaming another over it, so it watches names, not files:
// through inotify it watches the folder of the path for the path's name and, when the path is a
// symbolic link, the folder of the file the link finally names for that name too. Owned by one
// object; not locked: one thread takes its events, and the descriptor may be polled anywhere.
#pragma once

#include "quellon/runtime/RuntimeApi.hpp"

#include <string>
#include <vector>

/// A watch of the name a path gives, through inotify on the folders involved.
class QUELLON_RUNTIME_API FileNameWatch {
public:
    /// Starts watching the absolute path; valid() tells whether inotify could (it cannot when the
    /// process or user has no inotify instance or watch left, or a folder cannot be watched).
    explicit FileNameWatch(std::string path);
    ~FileNameWatch();
    FileNameWatch(const FileNameWatch&) = delete;
    FileNameWatch& operator=(const FileNameWatch&) = delete;

    /// True when inotify watches the names.
    [[nodiscard]] bool valid() const { return descriptor_ >= 0; }
    /// The inotify descriptor, readable while events wait; -1 when not valid.
    [[nodiscard]] int descriptor() const { return descriptor_; }
    /// Reads every event that waits, without blocking, and answers whether one concerns a
    /// watched name: a file closed after writing, renamed to or from the name, or deleted (or
    /// events were lost). A file merely created is no change yet: its writer has not closed it.
    /// After such an event the link is followed again, so a link pointed elsewhere is watched at
    /// its new target.
    [[nodiscard]] bool takeEvents();
    /// Whether the last takeEvents saw a watched name closed after writing (a rewrite in place,
    /// which may keep the file's size and, within one tick of the timestamps, its time) or lost
    /// events: only the content can then tell whether the file changed.
    [[nodiscard]] bool rewritten() const { return rewritten_; }

private:
    struct Watch {
        int handle;
        std::string name;
    };

    /// Watches the folder of the path and of its link's target; false when one cannot be.
    bool watchNames();
    /// Adds the watch of the folder of file for its name; false when it cannot be added.
    bool watchName(const std::string& file);
    /// True when the event of handle for name concerns a watched name.
    [[nodiscard]] bool concerns(int handle, const char* name) const;
    void removeWatches();

    const std::string path_;
    std::string target_; // the file the path finally named when the watches were set
    int descriptor_ = -1;
    std::vector<Watch> watches_;
    bool rewritten_ = false;
};
