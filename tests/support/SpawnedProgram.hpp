// SpawnedProgram runs a built program to its end as a separate process, with its standard input
// read from a file and its standard output and error written to files, in the environment the
// test gives, so that a test can compare what it printed and how it ended. The constructor waits
// for the program. Owned by one test; not locked.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>

#include <filesystem>
#include <string>
#include <vector>

class SpawnedProgram {
public:
    /// The files of the program's standard streams.
    struct Streams {
        std::filesystem::path input;  ///< standard input reads this file
        std::filesystem::path output; ///< standard output is written to this file
        std::filesystem::path error;  ///< standard error is written to this file
    };

    /// Runs args[0] with args and environment ("NAME=value" each) on streams and waits for it.
    SpawnedProgram(std::vector<std::string> args, std::vector<std::string> environment,
                   const Streams& streams) {
        std::vector<char*> argv = pointersTo(args);
        std::vector<char*> envp = pointersTo(environment);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, streams.input.c_str(), O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, streams.output.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_addopen(&actions, 2, streams.error.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0600);
        pid_t child = 0;
        spawnError_ = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        if (spawnError_ == 0) {
            waitpid(child, &status_, 0);
        }
    }
    SpawnedProgram(const SpawnedProgram&) = delete;
    SpawnedProgram& operator=(const SpawnedProgram&) = delete;

    /// 0 when the program started, otherwise the errno-style cause.
    [[nodiscard]] int spawnError() const { return spawnError_; }
    /// True when the program ended by itself rather than by a signal.
    [[nodiscard]] bool exited() const { return WIFEXITED(status_); }
    /// The program's exit status, or -1 when it did not exit by itself.
    [[nodiscard]] int exitStatus() const { return exited() ? WEXITSTATUS(status_) : -1; }

private:
    /// The null-terminated list of pointers to the texts, as exec takes them.
    static std::vector<char*> pointersTo(std::vector<std::string>& texts) {
        std::vector<char*> pointers;
        for (std::string& text : texts) {
            pointers.push_back(text.data());
        }
        pointers.push_back(nullptr);
        return pointers;
    }

    int spawnError_ = 0;
    int status_ = 0;
};
