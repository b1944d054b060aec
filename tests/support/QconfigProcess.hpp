// QconfigProcess runs the built qconfig program as a child process with its standard input and
// output on pipes (or its output closed) and its standard error in a file, so that a test can talk
// to a running batch, close either end of its output, signal it, or run it as another user. Owned
// by one test; not locked.
#pragma once

#include "tests/support/ChildProcess.hpp"

#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

class QconfigProcess : public ChildProcess {
public:
    /// The longest a qconfig run may take before it is killed (and the test fails).
    static constexpr unsigned runLimitSeconds = 120;

    struct Options {
        bool closeOutput = false; ///< start with standard output closed
        uid_t user = 0;           ///< when not 0 (and running as root), run as this user
        std::string inputFile;    ///< when not empty, standard input reads this file instead
        unsigned runLimit = runLimitSeconds; ///< the seconds after which the run is killed
    };

    /// Starts qconfig with args; standard error goes to errorFile.
    QconfigProcess(const std::vector<std::string>& args, const std::string& errorFile,
                   const Options& options)
        : ChildProcess([&] { return runQconfig(args, errorFile, options); }, Streams::Piped)
        , errorFile_(errorFile) {}

    /// Closes the input, reads the rest of the output and waits for the program: its exit
    /// status (-1 when it did not exit by itself), the rest of its output and its error text.
    struct Outcome {
        int status;
        std::string out;
        std::string err;
    };
    Outcome finish() {
        closeInput();
        std::string out = readAll();
        const int status = wait();
        std::ostringstream err;
        err << std::ifstream(errorFile_, std::ios::binary).rdbuf();
        return {exited() ? status : -1, out, err.str()};
    }

private:
    /// The child's side, its standard input and output already on the pipes: standard error set
    /// up, the user changed, qconfig executed. Answers only when that fails.
    static int runQconfig(const std::vector<std::string>& args, const std::string& errorFile,
                          const Options& options) {
        signal(SIGPIPE, SIG_DFL);
        alarm(options.runLimit); // kept across exec: a qconfig that hangs is ended
        if (!options.inputFile.empty()) {
            dup2(open(options.inputFile.c_str(), O_RDONLY), 0);
        }
        const int error = open(errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(error, 2);
        if (options.closeOutput) {
            close(1);
        }
        if (options.user != 0 && geteuid() == 0 &&
            (setgid(options.user) != 0 || setuid(options.user) != 0)) {
            return 126;
        }
        std::vector<char*> argv;
        for (const std::string& arg : args) {
            argv.push_back(const_cast<char*>(arg.c_str()));
        }
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        return 127;
    }

    std::string errorFile_;
};
