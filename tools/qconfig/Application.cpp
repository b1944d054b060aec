#include "tools/qconfig/Application.hpp"

#include "tools/qconfig/BatchInput.hpp"
#include "tools/qconfig/CommandFailure.hpp"
#include "tools/qconfig/FailureCause.hpp"
#include "tools/qconfig/MemoryRegistryKey.hpp"

#include "platform/FileLocation.hpp"
#include "runtime/Exception.hpp"
#include "runtime/InvalidRegistryException.hpp"
#include "runtime/TextConversion.hpp"
#include "runtime/XCheckedFlush.hpp"
#include "runtime/XSimpleRegistry.hpp"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace qconfig {

namespace {

constexpr const char16_t* configManagerService = u"com.dorvik.quellon.config.ConfigManager";
constexpr const char16_t* userConfigManagerService =
    u"com.dorvik.quellon.config.SpecialConfigManager";

/// The 8-bit text of an interface text.
std::string narrow(const rtl::OUString& text) {
    return OUStringToString(text).str();
}

/// A fixed-width text field of the version record up to its NUL (or its whole width).
template <std::size_t N>
std::string field(const char (&text)[N]) {
    return std::string(text, strnlen(text, N));
}

/// The directory part of path ("." when it has none).
std::string parentOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

/// The status of the file at path, a path of any length; false, with errno set, when there is
/// none to be had.
bool statusOf(const std::string& path, struct stat& status) {
    const FileLocation location = FileLocation::of(path);
    return location.valid() && location.status(status);
}

/// access() for a path of any length.
bool mayUse(const std::string& path, int mode) {
    const FileLocation location = FileLocation::of(path);
    return location.valid() && location.accessible(mode);
}

/// Why a missing file could not be made: its directory is missing or closed to us.
std::string createCause(const std::string& file) {
    const std::string directory = parentOf(file);
    struct stat status {};
    if (!statusOf(directory, status)) {
        return "no such directory " + directory;
    }
    if (!S_ISDIR(status.st_mode)) {
        return directory + " is not a directory";
    }
    if (!mayUse(directory, W_OK | X_OK)) {
        return directory + ": " + std::strerror(errno);
    }
    return "the file could not be created";
}

/// Why the profile at file could not be opened, as far as the file system tells.
std::string openCause(const std::string& file, bool create, bool readOnly) {
    struct stat status {};
    if (!statusOf(file, status)) {
        if (errno != ENOENT) {
            return std::strerror(errno);
        }
        return create ? createCause(file) : "no such file";
    }
    if (S_ISDIR(status.st_mode)) {
        return "it is a directory";
    }
    if (!S_ISREG(status.st_mode)) {
        return "it is not a regular file";
    }
    if (!mayUse(file, readOnly ? R_OK : R_OK | W_OK)) {
        return std::strerror(errno);
    }
    return "the profile could not be read";
}

/// Where the user's own profile is looked up: "Ambrelo 5.2/vantle.ini" below $XDG_CONFIG_HOME
/// when that is an absolute path, otherwise below $HOME/.config; empty when neither applies.
std::string userProfilePath() {
    const char* configHome = std::getenv("XDG_CONFIG_HOME");
    const char* home = std::getenv("HOME");
    if (configHome && configHome[0] == '/') {
        return std::string(configHome) + "/Ambrelo 5.2/vantle.ini";
    }
    if (home && home[0] == '/') {
        return std::string(home) + "/.config/Ambrelo 5.2/vantle.ini";
    }
    return {};
}

/// Why the user's profile could not be opened.
std::string userProfileFailure() {
    const std::string path = userProfilePath();
    if (path.empty()) {
        return "cannot open the user's profile: neither XDG_CONFIG_HOME nor HOME is an absolute "
               "path";
    }
    return "cannot open the user's profile " + path + ": " + openCause(path, false, false);
}

/// How a byte of a message is shown: a line break (names and texts from the command line may
/// hold them) as a backslash followed by n or r, a NUL byte (batch lines may hold them) as \0.
std::string visible(char c) {
    switch (c) {
    case '\n':
        return "\\n";
    case '\r':
        return "\\r";
    case '\0':
        return "\\0";
    default:
        return std::string(1, c);
    }
}

/// text on one line, with nothing in it that would hide the rest of it.
std::string oneLine(const std::string& text) {
    std::string line;
    for (const char c : text) {
        line += visible(c);
    }
    return line;
}

/// The name of a signal that stops a batch.
std::string signalName(int signal) {
    return signal == SIGINT ? "SIGINT" : signal == SIGTERM ? "SIGTERM" : std::to_string(signal);
}

/// The message for an exception of the component library.
std::string componentError(const Exception& error) {
    const std::string message = narrow(error.Message);
    return "the component library reported an error" + (message.empty() ? "" : ": " + message);
}

} // namespace

int Application::run(int argc, const char* const* argv) {
    const int status = runReported(argc, argv);
    out_.flush();
    if (stopSignal_ != 0) {
        // The output may have failed only because the signal interrupted a write.
        return 128 + stopSignal_;
    }
    if (!out_) {
        report("cannot write to standard output");
        return std::max(status, static_cast<int>(ExitStatus::Failure));
    }
    return status;
}

int Application::runReported(int argc, const char* const* argv) {
    try {
        const CommandLine line = CommandLine::parse(argc, argv);
        if (line.help()) {
            out_ << CommandLine::usage();
            return static_cast<int>(ExitStatus::Success);
        }
        return static_cast<int>(execute(line));
    } catch (const CommandFailure& failure) {
        report(failure.message());
        if (failure.status() == ExitStatus::Usage) {
            report("try 'qconfig --help' for more information");
        }
        return static_cast<int>(failure.status());
    } catch (const Exception& error) {
        report(componentError(error));
    } catch (const std::exception& error) {
        report(error.what());
    }
    return static_cast<int>(ExitStatus::Failure);
}

ExitStatus Application::execute(const CommandLine& line) {
    const ComponentLibrary library(line.library().value_or(ComponentLibrary::defaultPath()));
    if (line.version()) {
        printVersion(library);
        return ExitStatus::Success;
    }
    const Reference<HostServiceManager> manager = HostServiceManager::create(library);
    ExitStatus status = ExitStatus::Success;
    try {
        status = runCommand(*manager, line);
    } catch (...) {
        manager->dispose();
        throw;
    }
    manager->dispose();
    return status;
}

ExitStatus Application::runCommand(HostServiceManager& manager, const CommandLine& line) {
    const Command& command = *line.command();
    if (!command.needsProfile()) {
        printServices(manager);
        return ExitStatus::Success;
    }
    const Reference<EventReporter> reporter =
        line.events() ? EventReporter::create(err_) : Reference<EventReporter>();
    ProfileCommands commands(openProfile(manager, line), line.readOnly(), out_, reporter, input_);
    if (command.kind() == Command::Kind::Batch) {
        return runBatch(commands);
    }
    commands.run(command);
    commands.flush();
    return ExitStatus::Success;
}

ExitStatus Application::runBatch(ProfileCommands& commands) {
    BatchInput input(input_);
    ExitStatus worst = ExitStatus::Success;
    std::size_t number = 0;
    // Once the output is gone (its reader went away), later lines would be run unseen: stop.
    while (out_) {
        const std::optional<std::string> text = input.nextLine();
        if (!text) {
            break;
        }
        worst = std::max(worst, runBatchLine(commands, *text, ++number));
        out_.flush();
    }
    stopSignal_ = input.stopSignal();
    if (stopSignal_ != 0) {
        report(signalName(stopSignal_) + ": the batch stops after line " + std::to_string(number) +
               " and saves what it applied");
    }
    commands.flush();
    return worst;
}

ExitStatus Application::runBatchLine(ProfileCommands& commands, const std::string& text,
                                     std::size_t number) {
    if (Command::isBlankBatchLine(text)) {
        return ExitStatus::Success;
    }
    try {
        commands.run(Command::fromBatchLine(text));
    } catch (const CommandFailure& failure) {
        report("line " + std::to_string(number) + ": " + failure.message());
        return failure.status();
    } catch (const Exception& error) {
        report("line " + std::to_string(number) + ": " + componentError(error));
        return ExitStatus::Failure;
    }
    return ExitStatus::Success;
}

XInterfaceRef Application::openProfile(HostServiceManager& manager, const CommandLine& line) {
    if (!line.file()) {
        try {
            XInterfaceRef instance = manager.createInstance(userConfigManagerService);
            if (instance.is()) {
                return instance;
            }
        } catch (const InvalidRegistryException&) {
            throw CommandFailure(ExitStatus::Failure, userProfileFailure());
        }
        throw CommandFailure(ExitStatus::Failure,
                             "the component library offers no SpecialConfigManager");
    }
    const std::string& file = *line.file();
    const XInterfaceRef instance = manager.createInstance(configManagerService);
    const XSimpleRegistryRef registry(instance, USR_QUERY);
    if (!registry.is()) {
        throw CommandFailure(ExitStatus::Failure, "the component library offers no ConfigManager");
    }
    try {
        registry->open(StringToOUString(String(file)), line.readOnly(), line.create());
    } catch (const InvalidRegistryException&) {
        const XCheckedFlushRef checked(instance, USR_QUERY);
        if (checked.is() && checked->lastFailure().error == EFBIG) {
            throw CommandFailure(ExitStatus::Failure,
                                 "cannot open " + file + ": " + FailureCause::describe(EFBIG));
        }
        std::string cause = openCause(file, line.create(), line.readOnly());
        if (!line.create() && !mayUse(file, F_OK) && errno == ENOENT) {
            cause += " (--create makes a new one)";
        }
        throw CommandFailure(ExitStatus::Failure, "cannot open " + file + ": " + cause);
    }
    return instance;
}

void Application::printVersion(const ComponentLibrary& library) {
    const std::unique_ptr<VersionInfo> info = library.versionInfo();
    out_ << "qconfig (Quellon) " QCONFIG_VERSION "\n";
    out_ << "quellon_config " << field(info->Version) << info->Letter << " build "
         << field(info->SecondVersion) << ", built " << field(info->Date) << ' '
         << field(info->Time) << " UTC\n";
}

void Application::printServices(const HostServiceManager& manager) {
    for (const XRegistryKeyRef& implementation : manager.registry()->openKeys()) {
        out_ << narrow(MemoryRegistryKey::lastPart(implementation->getKeyName())) << '\n';
        for (const rtl::OUString& service : HostServiceManager::servicesOf(implementation)) {
            out_ << "    " << narrow(service) << '\n';
        }
    }
}

void Application::report(const std::string& message) {
    err_ << "qconfig: " << oneLine(message) << '\n';
}

} // namespace qconfig
