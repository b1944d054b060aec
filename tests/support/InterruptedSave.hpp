// InterruptedSave is a child process that begins a save of a profile as a flush does (it takes
// the save lock, writes the temporary file and gives it its name) and then stops, until the test
// kills it: the state that a save killed just before its rename leaves. Owned by one test; not
// locked.
#pragma once

#include "quellon/platform/FileLocation.hpp"
#include "quellon/profile/detail/ProfileLock.hpp"
#include "quellon/profile/detail/ProfileTemporary.hpp"
#include "quellon/profile/detail/ProfileWriters.hpp"
#include "tests/support/ChildProcess.hpp"

#include <chrono>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

class InterruptedSave {
public:
    /// Starts the save of content to the profile at path and waits until the temporary file
    /// has its name (temporaryName()) or the child failed.
    InterruptedSave(const std::string& path, const std::string& content) {
        int report[2];
        if (pipe(report) != 0) {
            return;
        }
        child_ = std::make_unique<ChildProcess>([&] {
            ::close(report[0]);
            alarm(60); // a test that forgets the child does not leave it behind
            const std::string name = begin(path, content);
            static_cast<void>(write(report[1], name.data(), name.size()));
            ::close(report[1]);
            for (;;) {
                pause();
            }
            return 0;
        });
        ::close(report[1]);
        char buffer[512];
        for (ssize_t got; (got = read(report[0], buffer, sizeof buffer)) > 0;) {
            temporaryName_.append(buffer, static_cast<std::size_t>(got));
        }
        ::close(report[0]);
    }
    InterruptedSave(const InterruptedSave&) = delete;
    InterruptedSave& operator=(const InterruptedSave&) = delete;

    /// The name of the temporary file in the profile's folder; empty when the save failed.
    [[nodiscard]] const std::string& temporaryName() const { return temporaryName_; }
    /// Kills the child, as a SIGKILL or a power loss would end a save, and waits for it.
    void kill() {
        child_->killNow();
        static_cast<void>(child_->wait());
    }

private:
    /// The child's save up to the named temporary file; its name, or empty on a failure.
    static std::string begin(const std::string& path, const std::string& content) {
        // Kept until the process dies: the objects of a killed save are never destroyed.
        const auto* target = new FileLocation(FileLocation::of(path).resolved());
        struct stat status {};
        if (!target->valid() || !target->status(status)) {
            return {};
        }
        auto* lock = new vos::ProfileLock;
        if (!lock->acquire(*target, vos::ProfileWriters(status), std::chrono::seconds(5))) {
            return {};
        }
        auto* temporary = new vos::ProfileTemporary(*target, *lock);
        if (!temporary->create() ||
            write(temporary->descriptor(), content.data(), content.size()) !=
                static_cast<ssize_t>(content.size()) ||
            !temporary->name()) {
            return {};
        }
        return temporary->fileName();
    }

    std::unique_ptr<ChildProcess> child_;
    std::string temporaryName_;
};
