// ChildProcess runs a function in a forked copy of the test process and reports how it ended, so
// that tests can exercise what happens across processes (several writers, a writer killed
// mid-save). The child never returns into the test framework: it ends with _exit(), and it is
// killed when the test process dies, so a failing test leaves nothing running. Owned by one test;
// not locked.
#pragma once

#include <cerrno>
#include <csignal>
#include <sys/prctl.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

class ChildProcess {
public:
    /// Forks and runs body() in the child; the child's exit code is body's result.
    template <typename Body>
    explicit ChildProcess(Body body)
        : pid_(fork()) {
        if (pid_ == 0) {
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            _exit(body());
        }
    }
    /// Kills and reaps a child that still runs.
    ~ChildProcess() {
        if (pid_ > 0 && !reaped_) {
            kill(pid_, SIGKILL);
            static_cast<void>(wait());
        }
    }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    /// True when the fork succeeded.
    [[nodiscard]] bool started() const { return pid_ > 0; }
    [[nodiscard]] pid_t pid() const { return pid_; }
    /// Sends SIGKILL to the child.
    void killNow() const { kill(pid_, SIGKILL); }
    /// Waits for the child to end; its exit code, or 128 + the signal that ended it.
    int wait() {
        int status = 0;
        while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
        reaped_ = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

private:
    pid_t pid_;
    bool reaped_ = false;
};
