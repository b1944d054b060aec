// ChildProcess runs a function in a forked copy of the test process and reports how it ended, so
// that tests can exercise what happens across processes (several writers, a writer killed
// mid-save, a program run with its standard streams on pipes). The child never returns into the
// test framework: it ends with _exit() (or an exec), and it is killed when the test process dies,
// so a failing test leaves nothing running. Owned by one test; not locked.
#pragma once

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <string>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

class ChildProcess {
public:
    /// Where the child's standard input and output go: where the test's go, or to pipes that
    /// the test writes and reads.
    enum class Streams { Inherited, Piped };

    /// Forks and runs body() in the child; the child's exit code is body's result.
    template <typename Body>
    explicit ChildProcess(Body body, Streams streams = Streams::Inherited) {
        int input[2] = {-1, -1};
        int output[2] = {-1, -1};
        if (streams == Streams::Piped &&
            (pipe2(input, O_CLOEXEC) != 0 || pipe2(output, O_CLOEXEC) != 0)) {
            return;
        }
        pid_ = fork();
        if (pid_ == 0) {
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            if (streams == Streams::Piped) {
                dup2(input[0], 0);
                dup2(output[1], 1);
            }
            _exit(body());
        }
        if (streams == Streams::Piped) {
            close(input[0]);
            close(output[1]);
            input_ = input[1];
            output_ = output[0];
        }
    }
    /// Closes the pipes, then kills and reaps a child that still runs.
    ~ChildProcess() {
        closeInput();
        closeOutput();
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
    /// Sends the signal to the child.
    void sendSignal(int number) const { kill(pid_, number); }
    /// Waits for the child to end; its exit code, or 128 + the signal that ended it.
    int wait() {
        int status = 0;
        while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
        reaped_ = true;
        exited_ = WIFEXITED(status);
        return exited_ ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    /// After wait(): true when the child ended by itself rather than by a signal.
    [[nodiscard]] bool exited() const { return exited_; }

    /// With piped streams: writes text to the child's standard input; false when it is no
    /// longer read.
    bool write(const std::string& text) {
        std::size_t done = 0;
        while (input_ >= 0 && done < text.size()) {
            const ssize_t put = ::write(input_, text.data() + done, text.size() - done);
            if (put < 0 && errno != EINTR) {
                return false;
            }
            done += put > 0 ? static_cast<std::size_t>(put) : 0;
        }
        return done == text.size();
    }
    void closeInput() { closeEnd(input_); }
    /// Closes the reading end of the child's standard output, as a reader that goes away does.
    void closeOutput() { closeEnd(output_); }
    /// With piped streams: how many bytes of the child's standard output wait unread.
    [[nodiscard]] std::size_t unreadOutput() const {
        int count = 0;
        return output_ >= 0 && ioctl(output_, FIONREAD, &count) == 0
                   ? static_cast<std::size_t>(count)
                   : 0;
    }
    /// Reads up to count bytes of the child's standard output, fewer when it ends first.
    std::string read(std::size_t count) {
        std::string text;
        char c = 0;
        while (text.size() < count && output_ >= 0 && ::read(output_, &c, 1) == 1) {
            text += c;
        }
        return text;
    }
    /// Reads one line of the child's standard output (without its newline); what there is when
    /// the output ends first.
    std::string readLine() {
        std::string line;
        char c = 0;
        while (output_ >= 0 && ::read(output_, &c, 1) == 1 && c != '\n') {
            line += c;
        }
        return line;
    }
    /// Reads the child's standard output to its end.
    std::string readAll() {
        std::string out;
        char buffer[4096];
        for (ssize_t got; output_ >= 0 && (got = ::read(output_, buffer, sizeof buffer)) != 0;) {
            if (got > 0) {
                out.append(buffer, static_cast<std::size_t>(got));
            } else if (errno != EINTR) {
                break;
            }
        }
        return out;
    }

private:
    static void closeEnd(int& end) {
        if (end >= 0) {
            close(end);
            end = -1;
        }
    }

    pid_t pid_ = -1;
    int input_ = -1;
    int output_ = -1;
    bool reaped_ = false;
    bool exited_ = false;
};
