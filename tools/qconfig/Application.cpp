/*
 * Takes qconfig from its arguments to its exit status. The run settles options that only print,
 * then loads the component library, creates a service manager from it and hands the chosen command
 * a configuration manager with its profile open. Failures travel upwards as exceptions and become
 * a message and a status in one place, except in a batch, which handles them line by line so that
 * later lines still run. The output's state and a recorded stop signal are judged last, because
 * either can replace the status the command earned.
 */
#include "tools/qconfig/Application.hpp"

#include "tools/qconfig/BatchInput.hpp"
#include "tools/qconfig/CommandFailure.hpp"
#include "tools/qconfig/DescriptorOutput.hpp"
#include "tools/qconfig/MemoryRegistryKey.hpp"
#include "tools/qconfig/MergeFragment.hpp"
#include "tools/qconfig/WatchCommand.hpp"

#include "quellon/settings/ApplicationProfile.hpp"
#include "quellon/settings/FailureCause.hpp"

#include "quellon/runtime/ComponentNames.hpp"
#include "quellon/runtime/Exception.hpp"
#include "quellon/runtime/InvalidRegistryException.hpp"
#include "quellon/runtime/TextConversion.hpp"
#include "quellon/runtime/XCheckedFlush.hpp"
#include "quellon/runtime/XSimpleRegistry.hpp"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <utility>
#include <vector>

namespace qconfig {

namespace {

/// A fixed-width text field of the version record up to its NUL (or its whole width).
template <std::size_t N>
std::string field(const char (&text)[N]) {
    // The length is bounded by N because a text that fills the whole array has no NUL to stop at.
    return std::string(text, strnlen(text, N));
}

/// The name of a signal that stops a batch.
std::string signalName(int signal) {
    return signal == SIGINT ? "SIGINT" : signal == SIGTERM ? "SIGTERM" : std::to_string(signal);
}

/// The message for an exception of the component library.
std::string componentError(const Exception& error) {
    const std::string message = OUStringToUtf8(error.Message);
    return "the component library reported an error" + (message.empty() ? "" : ": " + message);
}

} // namespace

// The flush has to come before out_ is tested, since buffered text may fail only when it is really
// written. A stop signal is looked at before the stream, so a batch ended by SIGINT (2) answers
// 130 even if its output failed too.
int Application::run(int argc, const char* const* argv) {
    const int status = runReported(argc, argv);
    out_.flush();
    if (stopSignal_ != 0) {
        // The output may have failed only because the signal interrupted a write.
        return 128 + stopSignal_;
    }
    if (!out_) {
        // An error of 0 means that no cause is known, and the message then ends without one. EPIPE
        // from a command that may change a profile is not excused and gets reported here.
        const int error = DescriptorOutput::errorOf(out_);
        if (error == EPIPE && readsOnly_) {
            // The reader took what it needed and went away: the normal end of a listing.
            return 128 + SIGPIPE;
        }
        report("cannot write to standard output" +
               (error == 0 ? std::string() : ": " + quellon::FailureCause::describe(error)));
        // The maximum keeps a higher status from the command itself and only raises a lower one.
        return std::max(status, static_cast<int>(ExitStatus::Failure));
    }
    return status;
}

int Application::runReported(int argc, const char* const* argv) {
    try {
        const CommandLine line = CommandLine::parse(argc, argv);
        // Set before anything is printed, because run() consults it after a failed write. A line
        // without a command counts as reading only, and the member keeps its initial true when
        // parse() throws.
        readsOnly_ = !line.command() || line.command()->readsOnly();
        if (line.help()) {
            out_ << CommandLine::usage();
            return static_cast<int>(ExitStatus::Success);
        }
        if (line.command() && line.command()->options().help()) {
            out_ << line.command()->usage();
            return static_cast<int>(ExitStatus::Success);
        }
        // Both help cases have returned by now, so asking for help never loads the component
        // library.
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
    // Declared before the manager and therefore destroyed after it: the library object outlives
    // the reference to the manager created from it.
    const quellon::ComponentLibrary library(
        line.library().value_or(quellon::ComponentLibrary::defaultPath()));
    if (line.version()) {
        printVersion(library);
        return ExitStatus::Success;
    }
    const Reference<HostServiceManager> manager = HostServiceManager::create(library);
    ExitStatus status = ExitStatus::Success;
    // The manager is disposed on both paths. The catch rethrows, so runReported() still sees the
    // original failure, but only after the disposal.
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
    // Decided before openProfile() is called, so listing the services neither opens nor creates a
    // profile.
    if (!command.needsProfile()) {
        printServices(manager);
        return ExitStatus::Success;
    }
    if (command.kind() == Command::Kind::Watch) {
        const std::vector<std::string>& arguments = command.arguments();
        return WatchCommand(openProfile(manager, line), out_)
            .run(arguments.empty() ? std::nullopt : std::make_optional(arguments.front()));
    }
    // Without the events option the reference stays empty, and ProfileCommands receives it that
    // way.
    const Reference<EventReporter> reporter =
        line.events() ? EventReporter::create(reporter_.stream()) : Reference<EventReporter>();
    ProfileCommands commands(openProfile(manager, line), line.readOnly(), out_, reporter_, reporter,
                             {input_, inputLimit_});
    if (command.kind() == Command::Kind::Batch) {
        return runBatch(commands);
    }
    if (command.kind() == Command::Kind::Merge) {
        const std::vector<std::string>& arguments = command.arguments();
        // The fragment is built completely before merge() is called, so a failure while building
        // it leaves the profile unchanged.
        const MergeFragment fragment(
            manager, arguments.empty() ? std::nullopt : std::make_optional(arguments.front()),
            input_, inputLimit_);
        commands.merge(fragment.text(), command.options().keepExisting());
        commands.finish();
        return ExitStatus::Success;
    }
    commands.run(command);
    // Reached only when the command succeeded; an exception skips it and goes straight to the
    // disposal in execute().
    commands.finish();
    return ExitStatus::Success;
}

ExitStatus Application::runBatch(ProfileCommands& commands) {
    BatchInput input(input_, inputLimit_);
    ExitStatus worst = ExitStatus::Success;
    std::size_t number = 0;
    // Once the output is gone (its reader went away), later lines would be run unseen: stop.
    while (out_) {
        std::optional<std::string> text;
        try {
            text = input.nextLine();
        } catch (const CommandFailure& failure) {
            report("line " + std::to_string(number + 1) + ": " + failure.message());
            worst = std::max(worst, failure.status());
            break;
        }
        if (!text) {
            break;
        }
        worst = std::max(worst, runBatchLine(commands, std::move(*text), ++number));
        // Flushing after each line shows its results before the next one is read, and lets the
        // loop condition notice a failed write at once.
        out_.flush();
    }
    // Stored before finish(), so that run() answers with the signal's status even if finish()
    // throws.
    stopSignal_ = input.stopSignal();
    if (stopSignal_ != 0) {
        report(signalName(stopSignal_) + ": the batch stops after line " + std::to_string(number) +
               " and saves what it applied");
    }
    commands.finish();
    return worst;
}

ExitStatus Application::runBatchLine(ProfileCommands& commands, std::string text,
                                     std::size_t number) {
    // Blank lines are skipped but were already counted by the caller, so reported numbers match
    // the lines of the input.
    if (Command::isBlankBatchLine(text)) {
        return ExitStatus::Success;
    }
    // Only these two kinds of exception let the batch go on; others pass up to runReported() and
    // end it.
    try {
        commands.run(Command::fromBatchLine(std::move(text)));
    } catch (const CommandFailure& failure) {
        report("line " + std::to_string(number) + ": " + failure.message());
        return failure.status();
    } catch (const Exception& error) {
        report("line " + std::to_string(number) + ": " + componentError(error));
        return ExitStatus::Failure;
    }
    return ExitStatus::Success;
}

std::string Application::profileFile(const CommandLine& line) {
    if (line.file()) {
        return *line.file();
    }
    try {
        const std::filesystem::path file = quellon::ApplicationProfile::userFile(*line.app());
        const Command::Kind kind = line.command()->kind();
        const bool writes = kind == Command::Kind::Set || kind == Command::Kind::Batch;
        // Opening read-only rules out making the file, even when create() is set.
        if ((writes || line.create()) && !line.readOnly()) {
            quellon::ApplicationProfile::makeUserFile(file);
        }
        return file.string();
    } catch (const quellon::Error& error) {
        throw CommandFailure(ExitStatus::Failure, error.what());
    }
}

XInterfaceRef Application::openProfile(HostServiceManager& manager, const CommandLine& line) {
    // With neither a file nor an application named, the instance is returned as created, without a
    // call to open(). An empty instance falls through to the throw below.
    if (!line.file() && !line.app()) {
        try {
            XInterfaceRef instance = manager.createInstance(
                rtl::OUString::createFromAscii(ComponentNames::specialConfigManagerService));
            if (instance.is()) {
                return instance;
            }
        } catch (const InvalidRegistryException&) {
            throw CommandFailure(ExitStatus::Failure,
                                 quellon::FailureCause::userProfileFailure().what());
        }
        throw CommandFailure(ExitStatus::Failure,
                             "the component library offers no SpecialConfigManager");
    }
    const std::string file = profileFile(line);
    const XInterfaceRef instance = manager.createInstance(
        rtl::OUString::createFromAscii(ComponentNames::configManagerService));
    const XSimpleRegistryRef registry(instance, USR_QUERY);
    if (!registry.is()) {
        throw CommandFailure(ExitStatus::Failure, "the component library offers no ConfigManager");
    }
    try {
        registry->open(Utf8ToOUString(file), line.readOnly(), line.create());
    } catch (const InvalidRegistryException&) {
        // The exception alone does not supply the cause, so the instance is asked for its last
        // failure. One without XCheckedFlush contributes a default SaveResult instead.
        const XCheckedFlushRef checked(instance, USR_QUERY);
        // Takes create before readOnly, the reverse of open() above; both are flags, so keep the
        // order in mind when editing either call.
        const quellon::Error error = quellon::FailureCause::openFailure(
            file, line.create(), line.readOnly(),
            checked.is() ? checked->lastFailure() : SaveResult{});
        std::string message = error.what();
        // The hint appears only where it helps: the file is missing and creation was not
        // requested.
        if (!line.create() && error.code() == std::errc::no_such_file_or_directory) {
            message += " (--create makes a new one)";
        }
        throw CommandFailure(ExitStatus::Failure, message);
    }
    return instance;
}

void Application::printVersion(const quellon::ComponentLibrary& library) {
    const std::unique_ptr<VersionInfo> info = library.versionInfo();
    // QCONFIG_VERSION has to be a string literal, as it is joined to its neighbours at compile
    // time.
    out_ << "qconfig (Quellon) " QCONFIG_VERSION "\n";
    out_ << "quellon_config " << field(info->Version) << info->Letter << " build "
         << field(info->SecondVersion) << ", built " << field(info->Date) << ' '
         << field(info->Time) << " UTC\n";
}

void Application::printServices(const HostServiceManager& manager) {
    // Prints each implementation by the last part of its key name, with its services indented by
    // four spaces below it.
    for (const XRegistryKeyRef& implementation : manager.registry()->openKeys()) {
        out_ << OUStringToUtf8(MemoryRegistryKey::lastPart(implementation->getKeyName())) << '\n';
        for (const rtl::OUString& service : HostServiceManager::servicesOf(implementation)) {
            out_ << "    " << OUStringToUtf8(service) << '\n';
        }
    }
}

void Application::report(const std::string& message) {
    reporter_.failure(message);
}

} // namespace qconfig
