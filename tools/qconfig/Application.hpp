// Application is the qconfig program: it parses the command line, loads the component library,
// makes its own service manager, runs the command and disposes the service manager at the end, so
// that every profile is flushed and closed. Messages go to the error stream as single lines
// beginning with "qconfig: "; results go to the output stream and nowhere else. One thread.
#pragma once

#include "tools/qconfig/CommandLine.hpp"
#include "tools/qconfig/ComponentLibrary.hpp"
#include "tools/qconfig/ExitStatus.hpp"
#include "tools/qconfig/HostServiceManager.hpp"
#include "tools/qconfig/ProfileCommands.hpp"

#include <istream>
#include <ostream>

namespace qconfig {

class Application {
public:
    Application(std::istream& in, std::ostream& out, std::ostream& err)
        : in_(in)
        , out_(out)
        , err_(err) {}
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    /// Runs qconfig with argv and answers its exit status.
    [[nodiscard]] int run(int argc, const char* const* argv);

private:
    /// The work after parsing; throws CommandFailure and the component's exceptions.
    [[nodiscard]] ExitStatus execute(const CommandLine& line);
    /// The command on a service manager, which the caller disposes afterwards.
    [[nodiscard]] ExitStatus runCommand(HostServiceManager& manager, const CommandLine& line);
    /// Every line of the input as a command on one profile, then a flush. Failures are reported
    /// with their line number and the batch goes on; answers the highest status of any line.
    [[nodiscard]] ExitStatus runBatch(ProfileCommands& commands);
    /// A configuration manager with its profile open: --file through ConfigManager, otherwise
    /// the user's profile through SpecialConfigManager. Throws status 3 when it cannot be opened.
    [[nodiscard]] XInterfaceRef openProfile(HostServiceManager& manager, const CommandLine& line);
    void printVersion(const ComponentLibrary& library);
    void printServices(const HostServiceManager& manager);
    /// Writes "qconfig: " and the message as one line to the error stream.
    void report(const std::string& message);

    std::istream& in_;
    std::ostream& out_;
    std::ostream& err_;
};

} // namespace qconfig
