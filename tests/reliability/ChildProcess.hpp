// ChildProcess runs a function in a forked copy of the test process, which ends with the
// function's result as exit status (or is killed). The child dies with the test process, so a
// failing test leaves nothing running. Owned by one test; not locked.
#pragma once

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <sys/prctl.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

class ChildProcess {
public:
    /// Forks and runs body() in the child; the child exits with its result.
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
    void killNow() const { kill(pid_, SIGKILL); }
    /// Waits for the child to end; its wait status.
    int wait() {
        int status = 0;
        while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
        reaped_ = true;
        return status;
    }
    /// Waits for the child to end; its exit status, or -1 when it did not exit by itself.
    int exitCode() {
        const int status = wait();
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    pid_t pid_;
    bool reaped_ = false;
};
