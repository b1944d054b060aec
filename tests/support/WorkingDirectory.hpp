// WorkingDirectory makes an open directory the process's current directory (fchdir, which takes
// a directory that no path could name) for as long as the object lives, and then goes back to the
// directory that was current before. Owned by one test; the current directory is the process's,
// so no other thread may depend on it meanwhile.
#pragma once

#include <fcntl.h>
#include <unistd.h>

class WorkingDirectory {
public:
    /// Enters the directory open as descriptor.
    explicit WorkingDirectory(int descriptor)
        : previous_(open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC))
        , entered_(previous_ >= 0 && fchdir(descriptor) == 0) {}
    /// Goes back to the previous directory.
    ~WorkingDirectory() {
        if (previous_ >= 0) {
            static_cast<void>(fchdir(previous_));
            close(previous_);
        }
    }
    WorkingDirectory(const WorkingDirectory&) = delete;
    WorkingDirectory& operator=(const WorkingDirectory&) = delete;

    /// True when the directory is the current one now.
    [[nodiscard]] bool entered() const { return entered_; }

private:
    int previous_;
    bool entered_;
};
