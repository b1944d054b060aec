// Application is the qconfig program: it parses the command line, loads the component library,
// makes its own service manager, runs the command and disposes the service manager at the end, so
// that every profile is flushed and closed. Messages go to the error stream through its Reporter,
// as single lines beginning with "qconfig: "; results go to the output stream and nowhere else. One
// thread of its own (watch also has the library's watcher thread write its lines); a batch catches
// SIGINT and SIGTERM while it runs (see BatchInput), and watch blocks them and waits for them
// (StopSignals).
#pragma once

#include "tools/qconfig/CommandLine.hpp"
#include "tools/qconfig/ExitStatus.hpp"
#include "tools/qconfig/HostServiceManager.hpp"
#include "tools/qconfig/ProfileCommands.hpp"
#include "tools/qconfig/Reporter.hpp"

#include "quellon/settings/ComponentLibrary.hpp"

#include "quellon/runtime/ProfileSize.hpp"

#include <cstddef>
#include <cstdint>
#include <ostream>

namespace qconfig {

class Application {
public:
    /// qconfig reading batch lines and set --stdin values from the file descriptor input, which
    /// it refuses while reading once they pass inputLimit bytes (tests lower it).
    Application(int input, std::ostream& out, std::ostream& err,
                std::uint64_t inputLimit = ProfileSize::largest)
        : input_(input)
        , inputLimit_(inputLimit)
        , out_(out)
        , reporter_(err) {}
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    /// Runs qconfig with argv and answers its exit status: an ExitStatus, at least Failure when
    /// the output could not be written, 128 + the signal's number for a batch stopped by SIGINT
    /// or SIGTERM (after what it applied was flushed), or 128 + SIGPIPE, without a message, for a
    /// command that changes nothing whose output's reader went away (EPIPE).
    [[nodiscard]] int run(int argc, const char* const* argv);

private:
    /// run() without the final check of the output; reports every failure.
    [[nodiscard]] int runReported(int argc, const char* const* argv);
    /// The work after parsing; throws CommandFailure and the component's exceptions.
    [[nodiscard]] ExitStatus execute(const CommandLine& line);
    /// The command on a service manager, which the caller disposes afterwards.
    [[nodiscard]] ExitStatus runCommand(HostServiceManager& manager, const CommandLine& line);
    /// Every line of the input as a command on one profile, then a flush. Failures are reported
    /// with their line number and the batch goes on; answers the highest status of any line. A
    /// line that holds a NUL byte or passes the input limit ends the batch (see BatchInput).
    /// The batch stops reading early once its output cannot be written, or at the line boundary
    /// after SIGINT or SIGTERM (recorded in stopSignal_); it flushes in either case.
    [[nodiscard]] ExitStatus runBatch(ProfileCommands& commands);
    /// One batch line as a command; reports its failure and answers its status.
    [[nodiscard]] ExitStatus runBatchLine(ProfileCommands& commands, std::string text,
                                          std::size_t number);
    /// A configuration manager with its profile open: --file through ConfigManager, otherwise
    /// the user's profile through SpecialConfigManager. Throws status 3 when it cannot be opened.
    /// The profile of --file, or the application's own profile of --app, made (folder 0700,
    /// file 0600) for a command that writes or with --create when it is missing.
    [[nodiscard]] static std::string profileFile(const CommandLine& line);
    [[nodiscard]] XInterfaceRef openProfile(HostServiceManager& manager, const CommandLine& line);
    /// "qconfig (Quellon) VERSION", then the component library's version record.
    void printVersion(const quellon::ComponentLibrary& library);
    void printServices(const HostServiceManager& manager);
    /// Writes the message as a failure through the reporter.
    void report(const std::string& message);

    const int input_;
    const std::uint64_t inputLimit_;
    std::ostream& out_;
    Reporter reporter_;
    /// The signal that stopped a batch, or 0.
    int stopSignal_ = 0;
    /// Whether the command line asks for nothing that changes a profile.
    bool readsOnly_ = true;
};

} // namespace qconfig
