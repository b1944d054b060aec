#include "tools/qconfig/Application.hpp"

#include "tools/qconfig/CommandFailure.hpp"
#include "tools/qconfig/FailureCause.hpp"
#include "tools/qconfig/MemoryRegistryKey.hpp"

#include "component/runtime/Exception.hpp"
#include "component/runtime/InvalidRegistryException.hpp"
#include "component/runtime/TextConversion.hpp"
#include "component/runtime/XCheckedFlush.hpp"
#include "component/runtime/XSimpleRegistry.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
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

/// Why a missing file could not be made: its directory is missing or closed to us.
std::string createCause(const std::string& file) {
    const std::string directory = parentOf(file);
    struct stat status {};
    if (stat(directory.c_str(), &status) != 0) {
        return "no such directory " + directory;
    }
    if (!S_ISDIR(status.st_mode)) {
        return directory + " is not a directory";
    }
    if (access(directory.c_str(), W_OK | X_OK) != 0) {
        return directory + ": " + std::strerror(errno);
    }
    return "the file could not be created";
}

/// Why the profile at file could not be opened, as far as the file system tells.
std::string openCause(const std::string& file, bool create, bool readOnly) {
    struct stat status {};
    if (stat(file.c_str(), &status) != 0) {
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
    if (access(file.c_str(), readOnly ? R_OK : R_OK | W_OK) != 0) {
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

/// text on one line: each line break (names and texts from the command line may hold them) is
/// shown as a backslash followed by n or r.
std::string oneLine(const std::string& text) {
    std::string line;
    for (const char c : text) {
        line += c == '\n' ? std::string("\\n") : c == '\r' ? std::string("\\r") : std::string(1, c);
    }
    return line;
}

/// The message for an exception of the component library.
std::string componentError(const Exception& error) {
    const std::string message = narrow(error.Message);
    return "the component library reported an error" + (message.empty() ? "" : ": " + message);
}

} // namespace

int Application::run(int argc, const char* const* argv) {
    try {
        const CommandLine line = CommandLine::parse(argc, argv);
        if (line.help()) {
            out_ << CommandLine::usage();
            return static_cast<int>(ExitStatus::Success);
        }
        const ExitStatus status = execute(line);
        out_.flush();
        if (!out_) {
            report("cannot write to standard output");
            return static_cast<int>(ExitStatus::Failure);
        }
        return static_cast<int>(status);
    } catch (const CommandFailure& failure) {
        report(failure.what());
        if (failure.status() == ExitStatus::Usage) {
            err_ << "Try 'qconfig --help' for more information.\n";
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
    ProfileCommands commands(openProfile(manager, line), line.readOnly(), out_, reporter);
    if (command.kind() == Command::Kind::Batch) {
        return runBatch(commands);
    }
    commands.run(command);
    commands.flush();
    return ExitStatus::Success;
}

ExitStatus Application::runBatch(ProfileCommands& commands) {
    ExitStatus worst = ExitStatus::Success;
    std::string text;
    for (std::size_t number = 1; std::getline(in_, text); ++number) {
        if (Command::isBlankBatchLine(text)) {
            continue;
        }
        try {
            commands.run(Command::fromBatchLine(text));
        } catch (const CommandFailure& failure) {
            report("line " + std::to_string(number) + ": " + failure.what());
            worst = std::max(worst, failure.status());
        } catch (const Exception& error) {
            report("line " + std::to_string(number) + ": " + componentError(error));
            worst = ExitStatus::Failure;
        }
    }
    commands.flush();
    return worst;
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
        if (!line.create() && access(file.c_str(), F_OK) != 0 && errno == ENOENT) {
            cause += " (--create makes a new one)";
        }
        throw CommandFailure(ExitStatus::Failure, "cannot open " + file + ": " + cause);
    }
    return instance;
}

void Application::printVersion(const ComponentLibrary& library) {
    const std::unique_ptr<VersionInfo> info = library.versionInfo();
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
