#include "tools/qconfig/ProfileCommands.hpp"

#include "tools/qconfig/CommandFailure.hpp"
#include "tools/qconfig/PasswordEntry.hpp"
#include "tools/qconfig/StandardInputValue.hpp"
#include "tools/qconfig/TypedValue.hpp"

#include "runtime/ProfileName.hpp"
#include "runtime/TextConversion.hpp"
#include "runtime/XEntryText.hpp"
#include "runtime/XEntryValues.hpp"
#include "runtime/XModifyBroadcaster.hpp"
#include "settings/FailureCause.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <memory>
#include <optional>
#include <utility>

namespace qconfig {

using quellon::FailureCause;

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

/// The message for a missing entry or section.
std::string missing(const KeyArgument& key, const std::string& file) {
    if (key.isSection()) {
        return "no section '" + key.sectionName() + "' in " + file;
    }
    return "no entry '" + key.entryName() + "' in section '" + key.sectionName() + "' of " + file;
}

} // namespace

ProfileCommands::ProfileCommands(const XInterfaceRef& manager, bool readOnly, std::ostream& out,
                                 Reporter& messages, Reference<EventReporter> reporter, Input input)
    : registry_(manager, USR_QUERY)
    , config_(manager, USR_QUERY)
    , checked_(manager, USR_QUERY)
    , entryValues_(manager, USR_QUERY)
    , text_(manager, USR_QUERY)
    , root_(registry_.is() ? registry_->getRootKey() : XRegistryKeyRef())
    , file_(registry_.is() ? narrow(registry_->getURL()) : std::string())
    , out_(out)
    , listings_(text_, out)
    , permission_(file_, readOnly || !registry_.is() || registry_->isReadOnly())
    , messages_(messages)
    , reporter_(std::move(reporter))
    , input_(input) {
    if (!root_.is() || !config_.is() || !checked_.is() || !entryValues_.is() || !text_.is()) {
        throw CommandFailure(ExitStatus::Failure,
                             "the component library gave no open configuration manager");
    }
    const XModifyBroadcasterRef broadcaster(manager, USR_QUERY);
    if (reporter_.is() && broadcaster.is()) {
        broadcaster->addModifyListener(reporter_->asModifyListener());
    }
}

void ProfileCommands::run(Command command) {
    const CommandOptions& options = command.options();
    itemEnd_ = options.null() ? '\0' : '\n';
    switch (command.kind()) {
    case Command::Kind::Get:
        return get(keyOf(command, false), options);
    case Command::Kind::Resolve:
        return resolve(keyOf(command, false));
    case Command::Kind::Set: {
        const KeyArgument key = keyOf(command, false);
        return set(key, valueOf(command, key));
    }
    case Command::Kind::Delete:
        return remove(keyOf(command, true));
    case Command::Kind::List:
        if (options.all()) {
            return listings_.all(options.json(), itemEnd_);
        }
        if (options.section()) {
            return listSection(keyOf(command, true), options);
        }
        if (command.arguments().empty()) {
            return listings_.sections(options.json(), itemEnd_);
        }
        return listSection(KeyArgument::section(command.argument(0)), options);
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
        messages_.warning(file_ + " still holds INet/MailPassword in plain text; it could not be "
                                  "taken out of the file");
    }
    // A failed save of nothing this run changed (the password taken out, another writer's
    // change taken in) loses nothing the commands reported.
    if (!result.saved && changed) {
        throw CommandFailure(ExitStatus::Failure, "cannot write " + file_ + ": " +
                                                      FailureCause::describe(result, file_));
    }
}

bool ProfileCommands::isGone(const KeyArgument& key) {
    const XRegistryKeyRef section = findSection(key.sectionName());
    if (key.isSection()) {
        return !section.is() || text_->readEntryNames(key.sectionName()).IsEmpty();
    }
    String ignored;
    return !text_->readText(key.sectionName(), key.entryName(), ignored);
}

KeyArgument ProfileCommands::keyOf(const Command& command, bool sectionAllowed) {
    const CommandOptions& options = command.options();
    if (options.section()) {
        return KeyArgument::named(*options.section(), options.entry().value_or(std::string()));
    }
    return sectionAllowed ? KeyArgument::entryOrSection(command.argument(0))
                          : KeyArgument::entry(command.argument(0));
}

std::string ProfileCommands::valueOf(Command& command, const KeyArgument& key) {
    const CommandOptions& options = command.options();
    std::string value = options.fromStandardInput()
                            ? StandardInputValue::read(input_.descriptor, input_.limit)
                            : command.takeLastArgument();
    return typed(key, std::move(value), options.type());
}

void ProfileCommands::get(const KeyArgument& key, const CommandOptions& options) {
    for (std::string& value : valuesOf(key, options)) {
        if (options.type() == CommandOptions::Type::Path) {
            value = narrow(config_->substituteVariables(wide(value)));
        }
        print(typed(key, std::move(value), options.type()));
    }
}

std::vector<std::string> ProfileCommands::valuesOf(const KeyArgument& key,
                                                   const CommandOptions& options) {
    std::vector<std::string> values;
    try {
        if (options.all()) {
            for (const rtl::OUString& value :
                 entryValues_->getEntryValues(wide(key.sectionName()), wide(key.entryName()))) {
                values.push_back(narrow(value));
            }
        }
        if (values.empty()) {
            values.push_back(readText(key));
        }
    } catch (const CommandFailure& failure) {
        if (failure.status() != ExitStatus::NotFound || !options.defaultValue()) {
            throw;
        }
        values.assign(1, *options.defaultValue());
    }
    return values;
}

std::string ProfileCommands::typed(const KeyArgument& key, std::string value,
                                   const std::optional<CommandOptions::Type>& type) {
    if (!type) {
        return value;
    }
    if (*type == CommandOptions::Type::Path) {
        return TypedValue::expandHome(value);
    }
    const std::optional<std::string> canonical = TypedValue::canonical(*type, value);
    if (!canonical) {
        const std::string shown = isMailPassword(key) ? PasswordEntry::masked(value) : value;
        throw CommandFailure(ExitStatus::Failure, "the value '" + shown + "' of " + key.path() +
                                                      " is not " + TypedValue::describe(*type));
    }
    return *canonical;
}

void ProfileCommands::resolve(const KeyArgument& key) {
    print(config_->substituteVariables(wide(readText(key))));
}

void ProfileCommands::set(const KeyArgument& key, const std::string& value) {
    permission_.check();
    watch(key.sectionName(), key.entryName());
    if (!key.reachable()) {
        checkCreatable(key);
    }
    const EntryOutcome outcome = text_->writeText(key.sectionName(), key.entryName(), value);
    if (!outcome.accepted()) {
        throw CommandFailure(
            ExitStatus::Failure,
            "cannot set " + key.path() + " in " + file_ + ": " +
                FailureCause::refusal(outcome, key.sectionName(), key.entryName()));
    }
    if (isMailPassword(key)) {
        messages_.note("INet/MailPassword is kept in memory only and never stored in the profile");
        return;
    }
    changed_ = true;
}

void ProfileCommands::checkCreatable(const KeyArgument& key) {
    const std::string failure = "cannot set " + key.path() + " in " + file_ + ": ";
    if (!text_->hasSection(key.sectionName())) {
        throw CommandFailure(ExitStatus::Failure,
                             failure + "a new section whose name holds '/' cannot be made");
    }
    String ignored;
    if (key.entryName().find('/') != std::string::npos &&
        !text_->readText(key.sectionName(), key.entryName(), ignored)) {
        throw CommandFailure(ExitStatus::Failure,
                             failure + "a new entry whose name holds '/' cannot be made");
    }
}

void ProfileCommands::remove(const KeyArgument& key) {
    permission_.check();
    const XRegistryKeyRef section = openSection(key);
    if (key.isSection()) {
        if (!key.reachable()) {
            throw CommandFailure(ExitStatus::Failure,
                                 "cannot delete section '" + key.sectionName() + "' in " + file_ +
                                     ": a section whose name holds '/' has no key path");
        }
        ProfileListings::forEachName(
            text_->readEntryNames(key.sectionName()),
            [&](std::string_view entry) { watch(key.sectionName(), entry); });
        root_->deleteKey(wide(key.path()));
    } else {
        static_cast<void>(readText(key));
        watch(key.sectionName(), key.entryName());
        if (key.entryName().find('/') != std::string::npos) {
            throw CommandFailure(ExitStatus::Failure,
                                 "cannot delete " + key.path() + " in " + file_ +
                                     ": an entry whose name holds '/' has no key path");
        }
        const EntryOutcome outcome = text_->removeText(key.sectionName(), key.entryName());
        if (!outcome.accepted()) {
            throw CommandFailure(ExitStatus::Failure, "cannot delete " + key.path() + " in " +
                                                          file_ + ": " +
                                                          FailureCause::describe(outcome.error));
        }
    }
    if (isMailPassword(key)) {
        messages_.note("INet/MailPassword is kept in memory only; it is not in the profile");
        return;
    }
    if (!isGone(key)) {
        const SaveResult recorded = checked_->lastFailure();
        const std::string cause =
            recorded.error != 0 ? FailureCause::describe(recorded.error) : "it is still there";
        throw CommandFailure(ExitStatus::Failure,
                             "cannot delete " + key.path() + " in " + file_ + ": " + cause);
    }
    changed_ = true;
}

void ProfileCommands::listSection(const KeyArgument& key, const CommandOptions& options) {
    listings_.section(narrow(openSection(key)->getKeyName()), options.json(), itemEnd_);
}

void ProfileCommands::subst(const std::string& text) {
    print(config_->substituteVariables(wide(text)));
}

std::string ProfileCommands::readText(const KeyArgument& key) {
    String text;
    if (!text_->readText(key.sectionName(), key.entryName(), text)) {
        static_cast<void>(openSection(key));
        throw CommandFailure(ExitStatus::NotFound, missing(key, file_));
    }
    return std::move(text).str();
}

XRegistryKeyRef ProfileCommands::findSection(const std::string& section) {
    if (section.find('/') == std::string::npos) {
        return root_->openKey(wide(section));
    }
    // A section whose name holds "/" has no key path: its key is found by listing.
    for (const XRegistryKeyRef& listed : root_->openKeys()) {
        if (listed.is() && ProfileName::same(narrow(listed->getKeyName()), section)) {
            return listed;
        }
    }
    return XRegistryKeyRef();
}

XRegistryKeyRef ProfileCommands::openSection(const KeyArgument& key) {
    XRegistryKeyRef found = findSection(key.sectionName());
    if (!found.is()) {
        throw CommandFailure(ExitStatus::NotFound,
                             missing(KeyArgument::named(key.sectionName(), ""), file_));
    }
    return found;
}
void ProfileCommands::watch(std::string_view section, std::string_view entry) {
    // The listeners match the names of the events as the file does, but their own names as
    // given: without the blanks around each part, the key reaches them in any spelling.
    const std::string entryPath =
        std::string(ProfileName::trim(section)) + "/" + std::string(ProfileName::trim(entry));
    if (reporter_.is() && watched_.insert(ProfileName::listenerName(entryPath)).second) {
        config_->addPropertyChangeListener(wide(entryPath), reporter_->asPropertyChangeListener());
    }
}

void ProfileCommands::print(const rtl::OUString& value) {
    print(narrow(value));
}

void ProfileCommands::print(const std::string& value) {
    out_ << value << itemEnd_;
}

} // namespace qconfig
