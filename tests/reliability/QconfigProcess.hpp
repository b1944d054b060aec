// QconfigProcess runs the built qconfig program as a child process with its standard input and
// output on pipes (or closed) and its standard error in a file, so that a test can talk to a
// running batch, close either end of its output, signal it, or run it as another user. Owned by
// one test; not locked.
#pragma once

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

class QconfigProcess {
public:
    /// The longest a qconfig run may take before it is killed (and the test fails).
    static constexpr unsigned runLimitSeconds = 120;

    struct Options {
        bool closeOutput = false; ///< start with standard output closed
        uid_t user = 0;           ///< when not 0 (and running as root), run as this user
        std::string inputFile;    ///< when not empty, standard input reads this file instead
    };

    /// Starts qconfig with args; standard error goes to errorFile.
    QconfigProcess(const std::vector<std::string>& args, const std::string& errorFile,
                   const Options& options)
        : errorFile_(errorFile) {
        int input[2];
        int output[2];
        if (pipe2(input, O_CLOEXEC) != 0 || pipe2(output, O_CLOEXEC) != 0) {
            return;
        }
        pid_ = fork();
        if (pid_ == 0) {
            runChild(args, input[0], output[1], errorFile, options);
        }
        close(input[0]);
        close(output[1]);
        input_ = input[1];
        output_ = output[0];
    }
    ~QconfigProcess() {
        closeInput();
        closeOutput();
        if (pid_ > 0 && !reaped_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    QconfigProcess(const QconfigProcess&) = delete;
    QconfigProcess& operator=(const QconfigProcess&) = delete;

    [[nodiscard]] bool started() const { return pid_ > 0; }
    [[nodiscard]] pid_t pid() const { return pid_; }

    /// Writes text to the program's standard input; false when it is no longer read.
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
    void closeInput() {
        if (input_ >= 0) {
            close(input_);
            input_ = -1;
        }
    }
    /// Closes the reading end of the program's standard output, as a reader that goes away does.
    void closeOutput() {
        if (output_ >= 0) {
            close(output_);
            output_ = -1;
        }
    }
    /// Sends the signal to the program.
    void sendSignal(int number) const { kill(pid_, number); }
    /// Reads up to count bytes of the program's standard output, fewer when it ends first.
    std::string read(std::size_t count) {
        std::string text;
        char c = 0;
        while (text.size() < count && ::read(output_, &c, 1) == 1) {
            text += c;
        }
        return text;
    }
    /// Reads one line of the program's standard output (without its newline); what there is when
    /// the output ends first.
    std::string readLine() {
        std::string line;
        char c = 0;
        while (::read(output_, &c, 1) == 1 && c != '\n') {
            line += c;
        }
        return line;
    }
    /// Closes the input, reads the rest of the output and waits for the program: its exit
    /// status (-1 when it did not exit by itself), the rest of its output and its error text.
    struct Outcome {
        int status;
        std::string out;
        std::string err;
    };
    Outcome finish() {
        closeInput();
        std::string out;
        char buffer[4096];
        for (ssize_t got; output_ >= 0 && (got = ::read(output_, buffer, sizeof buffer)) != 0;) {
            if (got > 0) {
                out.append(buffer, static_cast<std::size_t>(got));
            } else if (errno != EINTR) {
                break;
            }
        }
        int status = 0;
        while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
        reaped_ = true;
        std::ostringstream err;
        err << std::ifstream(errorFile_, std::ios::binary).rdbuf();
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out, err.str()};
    }

private:
    /// The child's side: standard streams set up, the user changed, qconfig executed.
    [[noreturn]] static void runChild(const std::vector<std::string>& args, int input, int output,
                                      const std::string& errorFile, const Options& options) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        signal(SIGPIPE, SIG_DFL);
        alarm(runLimitSeconds); // kept across exec: a qconfig that hangs is ended
        dup2(options.inputFile.empty() ? input : open(options.inputFile.c_str(), O_RDONLY), 0);
        dup2(output, 1);
        const int error = open(errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(error, 2);
        if (options.closeOutput) {
            close(1);
        }
        if (options.user != 0 && geteuid() == 0 &&
            (setgid(options.user) != 0 || setuid(options.user) != 0)) {
            _exit(126);
        }
        std::vector<char*> argv;
        for (const std::string& arg : args) {
            argv.push_back(const_cast<char*>(arg.c_str()));
        }
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    std::string errorFile_;
    pid_t pid_ = -1;
    int input_ = -1;
    int output_ = -1;
    bool reaped_ = false;
};
