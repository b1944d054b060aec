#include "tools/qconfig/ProfileCommands.hpp"

#include "tools/qconfig/CommandFailure.hpp"

#include "runtime/InvalidRegistryException.hpp"
#include "runtime/InvalidValueException.hpp"
#include "runtime/TextConversion.hpp"
#include "runtime/XModifyBroadcaster.hpp"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <unistd.h>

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

/// Whether the key is the mail password, which lives in memory only (names match exactly).
bool isMailPassword(const KeyArgument& key) {
    return key.sectionName() == "INet" && key.entryName() == "MailPassword";
}

/// Why the profile would not take the entry: the first rule of the file format it breaks.
std::string refusalCause(const KeyArgument& key, const std::string& value) {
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
    return "the profile refused it";
}

/// The directory that holds the file, after symbolic links are resolved.
std::string directoryOf(const std::string& file) {
    char resolved[PATH_MAX];
    const std::string path = realpath(file.c_str(), resolved) ? std::string(resolved) : file;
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
    , root_(registry_.is() ? registry_->getRootKey() : XRegistryKeyRef())
    , readOnly_(readOnly || !registry_.is() || registry_->isReadOnly())
    , file_(registry_.is() ? narrow(registry_->getURL()) : std::string())
    , out_(out)
    , reporter_(std::move(reporter)) {
    if (!root_.is() || !config_.is()) {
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
        break;
    }
    throw CommandFailure(ExitStatus::Usage, "'" + command.name() + "' is not a profile command");
}

void ProfileCommands::flush() {
    config_->flush();
    if (unsaved_.empty()) {
        return;
    }
    const std::string failure = "cannot write " + file_ + ": the changes did not reach the file";
    try {
        registry_->close();
        registry_->open(wide(file_), false, false);
    } catch (const InvalidRegistryException&) {
        unsaved_.clear();
        throw CommandFailure(ExitStatus::Failure, failure);
    }
    for (const auto& [folded, change] : unsaved_) {
        if (!shows(change.first, change.second)) {
            unsaved_.clear();
            throw CommandFailure(ExitStatus::Failure, failure);
        }
    }
    unsaved_.clear();
}

bool ProfileCommands::shows(const std::string& path, const std::optional<std::string>& value) {
    const XRegistryKeyRef key = root_->openKey(wide(path));
    if (value) {
        return key.is() && key->getStringValue() == wide(*value);
    }
    return !key.is() || (path.find('/') == std::string::npos && key->getKeyNames().getLen() == 0);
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
        throw CommandFailure(ExitStatus::Failure, "cannot set " + key.path() + " in " + file_ +
                                                      ": " + refusalCause(key, value));
    }
    if (isMailPassword(key)) {
        std::cerr << "qconfig: note: INet/MailPassword is kept in memory only and never stored "
                     "in the profile\n";
        return;
    }
    unsaved_.erase(foldCase(key.sectionName()));
    unsaved_[foldCase(key.path())] = {key.path(), value};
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
        throw CommandFailure(ExitStatus::Failure, "cannot delete " + key.path() + " in " + file_ +
                                                      ": it is still there");
    }
    if (key.isSection()) {
        // The removal of the section stands for the changes of its entries made before it.
        const std::string prefix = foldCase(key.sectionName()) + "/";
        std::erase_if(unsaved_,
                      [&](const auto& change) { return change.first.starts_with(prefix); });
    }
    unsaved_[foldCase(key.path())] = {key.path(), std::nullopt};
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
