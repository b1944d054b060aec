#include "tools/qconfig/ProfileCommands.hpp"

#include "tools/qconfig/CommandFailure.hpp"
#include "tools/qconfig/PasswordEntry.hpp"

#include "runtime/InvalidRegistryException.hpp"
#include "runtime/InvalidValueException.hpp"
#include "runtime/TextConversion.hpp"
#include "runtime/XModifyBroadcaster.hpp"
#include "tools/qconfig/FailureCause.hpp"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <unistd.h>
#include <utility>

namespace qconfig {

namespace {

/// The interface text of 8-bit text.
rtl::OUString wide(const std::string& text) {
    return StringToOUString(String(text));
}

/// The 8-bit text of an interface text.
std::string narrow(const rtl::OUString& text) {
    return OUStringToString(text).str();
}

/// Whether the key is the mail password, which lives in memory only (in any spelling the file
/// matches).
bool isMailPassword(const KeyArgument& key) {
    return PasswordEntry::names(key.sectionName(), key.entryName());
}

/// Why the profile would not take the entry: the first rule of the file format it breaks, or
/// else the cause the profile recorded.
std::string refusalCause(const KeyArgument& key, const std::string& value,
                         const SaveResult& recorded) {
    if (value.find_first_of("\r\n") != std::string::npos) {
        return "a value cannot hold a line break";
    }
    for (const std::string* name : {&key.sectionName(), &key.entryName()}) {
        if (name->find_first_of("\r\n") != std::string::npos) {
            return "a name cannot hold a line break";
        }
        if (name->find_first_of("=[]") != std::string::npos) {
            return "the name '" + *name + "' holds '=', '[' or ']'";
        }
        const std::size_t first = name->find_first_not_of(" \t");
        if (first != std::string::npos && ((*name)[first] == ';' || (*name)[first] == '#')) {
            return "the name '" + *name + "' begins with ';' or '#'";
        }
    }
    return recorded.error != 0 && recorded.error != EINVAL ? FailureCause::describe(recorded.error)
                                                           : "the profile refused it";
}

/// The directory that holds the file, after symbolic links are resolved.
std::string directoryOf(const std::string& file) {
    const std::unique_ptr<char, decltype(&std::free)> resolved(realpath(file.c_str(), nullptr),
                                                               &std::free);
    const std::string path = resolved ? std::string(resolved.get()) : file;
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

/// The text with ASCII letters in lower case, as the listener names are compared.
std::string foldCase(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return text;
}

/// The message for a missing entry or section.
std::string missing(const KeyArgument& key, const std::string& file) {
    if (key.isSection()) {
        return "no section '" + key.sectionName() + "' in " + file;
    }
    return "no entry '" + key.entryName() + "' in section '" + key.sectionName() + "' of " + file;
}

} // namespace

ProfileCommands::ProfileCommands(const XInterfaceRef& manager, bool readOnly, std::ostream& out,
                                 Reference<EventReporter> reporter)
    : registry_(manager, USR_QUERY)
    , config_(manager, USR_QUERY)
    , checked_(manager, USR_QUERY)
    , root_(registry_.is() ? registry_->getRootKey() : XRegistryKeyRef())
    , readOnly_(readOnly || !registry_.is() || registry_->isReadOnly())
    , file_(registry_.is() ? narrow(registry_->getURL()) : std::string())
    , out_(out)
    , reporter_(std::move(reporter)) {
    if (!root_.is() || !config_.is() || !checked_.is()) {
        throw CommandFailure(ExitStatus::Failure,
                             "the component library gave no open configuration manager");
    }
    const XModifyBroadcasterRef broadcaster(manager, USR_QUERY);
    if (reporter_.is() && broadcaster.is()) {
        broadcaster->addModifyListener(reporter_->asModifyListener());
    }
}

void ProfileCommands::run(const Command& command) {
    switch (command.kind()) {
    case Command::Kind::Get:
        return get(KeyArgument::entry(command.argument(0)));
    case Command::Kind::Resolve:
        return resolve(KeyArgument::entry(command.argument(0)));
    case Command::Kind::Set:
        return set(KeyArgument::entry(command.argument(0)), command.argument(1));
    case Command::Kind::Delete:
        return remove(KeyArgument::entryOrSection(command.argument(0)));
    case Command::Kind::List:
        return command.arguments().empty() ? list()
                                           : listSection(KeyArgument::section(command.argument(0)));
    case Command::Kind::Subst:
        return subst(command.argument(0));
    case Command::Kind::Flush:
        return flush();
    case Command::Kind::Services:
    case Command::Kind::Batch:
    case Command::Kind::Watch:
        break;
    }
    throw CommandFailure(ExitStatus::Usage, "'" + command.name() + "' is not a profile command");
}

void ProfileCommands::flush() {
    const SaveResult result = checked_->flushChecked();
    const bool changed = std::exchange(changed_, false);
    if (checked_->fileHoldsSecret() && !secretReported_) {
        secretReported_ = true;
        std::cerr << "qconfig: warning: " << file_
                  << " still holds INet/MailPassword in plain text; it could not be taken out of "
                     "the file\n";
    }
    // A failed save of nothing this run changed (the password taken out, another writer's
    // change taken in) loses nothing the commands reported.
    if (!result.saved && changed) {
        throw CommandFailure(ExitStatus::Failure, "cannot write " + file_ + ": " +
                                                      FailureCause::describe(result, file_));
    }
}

void ProfileCommands::get(const KeyArgument& key) {
    print(readEntry(key));
}

void ProfileCommands::resolve(const KeyArgument& key) {
    print(config_->substituteVariables(readEntry(key)));
}

void ProfileCommands::set(const KeyArgument& key, const std::string& value) {
    checkWritable();
    watch(key.path());
    const rtl::OUString wanted = wide(value);
    const std::string path = value.empty() ? key.path() : key.path() + "/" + value;
    try {
        const XRegistryKeyRef entry = root_->createKey(wide(path));
        if (entry.is() && entry->getStringValue() != wanted) {
            entry->setStringValue(wanted);
        }
        if (!entry.is() || entry->getStringValue() != wanted) {
            throw InvalidValueException();
        }
    } catch (const InvalidValueException&) {
        throw CommandFailure(ExitStatus::Failure,
                             "cannot set " + key.path() + " in " + file_ + ": " +
                                 refusalCause(key, value, checked_->lastFailure()));
    }
    if (isMailPassword(key)) {
        std::cerr << "qconfig: note: INet/MailPassword is kept in memory only and never stored "
                     "in the profile\n";
        return;
    }
    changed_ = true;
}

void ProfileCommands::remove(const KeyArgument& key) {
    checkWritable();
    if (key.isSection()) {
        const XRegistryKeyRef section = openSection(key);
        for (const rtl::OUString& entry : section->getKeyNames()) {
            watch(key.sectionName() + "/" + narrow(entry));
        }
    } else {
        static_cast<void>(readEntry(key));
        watch(key.path());
    }
    root_->deleteKey(wide(key.path()));
    if (isMailPassword(key)) {
        std::cerr << "qconfig: note: INet/MailPassword is kept in memory only; it is not in the "
                     "profile\n";
        return;
    }
    const XRegistryKeyRef left = root_->openKey(wide(key.path()));
    if (left.is() && (!key.isSection() || left->getKeyNames().getLen() > 0)) {
        const SaveResult recorded = checked_->lastFailure();
        const std::string cause =
            recorded.error != 0 ? FailureCause::describe(recorded.error) : "it is still there";
        throw CommandFailure(ExitStatus::Failure,
                             "cannot delete " + key.path() + " in " + file_ + ": " + cause);
    }
    changed_ = true;
}

void ProfileCommands::list() {
    for (const rtl::OUString& section : root_->getKeyNames()) {
        print(section);
    }
}

void ProfileCommands::listSection(const KeyArgument& key) {
    for (const XRegistryKeyRef& entry : openSection(key)->openKeys()) {
        if (!entry.is()) {
            continue;
        }
        try {
            const rtl::OUString value = entry->getStringValue();
            print(entry->getKeyName() + rtl::OUString(u"=") + value);
        } catch (const InvalidValueException&) {
            // The entry went away after it was listed: there is nothing to show for it.
        }
    }
}

void ProfileCommands::subst(const std::string& text) {
    print(config_->substituteVariables(wide(text)));
}

rtl::OUString ProfileCommands::readEntry(const KeyArgument& key) {
    const XRegistryKeyRef entry = root_->openKey(wide(key.path()));
    if (!entry.is()) {
        static_cast<void>(openSection(KeyArgument::section(key.sectionName())));
        throw CommandFailure(ExitStatus::NotFound, missing(key, file_));
    }
    try {
        return entry->getStringValue();
    } catch (const InvalidValueException&) {
        throw CommandFailure(ExitStatus::NotFound, missing(key, file_));
    }
}

XRegistryKeyRef ProfileCommands::openSection(const KeyArgument& key) {
    const KeyArgument section = KeyArgument::section(key.sectionName());
    XRegistryKeyRef found = root_->openKey(wide(section.path()));
    if (!found.is()) {
        throw CommandFailure(ExitStatus::NotFound, missing(section, file_));
    }
    return found;
}

void ProfileCommands::checkWritable() {
    if (readOnly_) {
        throw CommandFailure(ExitStatus::Failure, "cannot write " + file_ + ": opened read-only");
    }
    if (writableChecked_) {
        return;
    }
    const std::string directory = directoryOf(file_);
    if (access(directory.c_str(), W_OK | X_OK) != 0) {
        throw CommandFailure(ExitStatus::Failure, "cannot write " + file_ + ": its directory " +
                                                      directory + ": " + std::strerror(errno));
    }
    writableChecked_ = true;
}

void ProfileCommands::watch(const std::string& entryPath) {
    if (reporter_.is() && watched_.insert(foldCase(entryPath)).second) {
        config_->addPropertyChangeListener(wide(entryPath), reporter_->asPropertyChangeListener());
    }
}

void ProfileCommands::print(const rtl::OUString& value) {
    out_ << narrow(value) << '\n';
}

} // namespace qconfig
