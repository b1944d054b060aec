// ChildProcess runs a function in a forked copy of the test process and reports how it ended, so
// that tests can exercise what happens across processes (two writers, a writer killed mid-save).
// The child never returns into the test framework: it ends with _exit(). Owned by the test.
#pragma once

#include <csignal>
#include <functional>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

class ChildProcess {
public:
    /// Starts body in a child process; the child's exit code is body's result.
    explicit ChildProcess(const std::function<int()>& body)
        : pid_(fork()) {
        if (pid_ == 0) {
            _exit(body());
        }
    }
    /// Kills a child still running and waits for it.
    ~ChildProcess() {
        if (pid_ > 0 && !waited_) {
            kill(pid_, SIGKILL);
            static_cast<void>(wait());
        }
    }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    [[nodiscard]] bool started() const { return pid_ > 0; }
    /// Sends SIGKILL to the child.
    void killNow() const { kill(pid_, SIGKILL); }
    /// Waits for the child to end; its exit code, or 128 + the signal that ended it.
    int wait() {
        int status = 0;
        while (waitpid(pid_, &status, 0) < 0) {
        }
        waited_ = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

private:
    pid_t pid_;
    bool waited_ = false;
};
