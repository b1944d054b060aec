/*
 * Sends one parsed command to the object that carries it out and prints what comes back. The
 * constructor queries all interfaces from a single manager, so reads, writes and listings work on
 * the same profile. run() sets the item end before anything is printed, since print() and the
 * listings use it. The writer keeps track of whether a command changed something; flush() uses
 * that to decide if a failed save is an error, and finish() to decide if a last flush is needed.
 */
#include "tools/qconfig/ProfileCommands.hpp"

#include "tools/qconfig/CommandFailure.hpp"
#include "tools/qconfig/StandardInputValue.hpp"
#include "tools/qconfig/UnreadLineText.hpp"

#include "quellon/runtime/TextConversion.hpp"
#include "quellon/runtime/XModifyBroadcaster.hpp"
#include "quellon/settings/FailureCause.hpp"

#include <optional>
#include <utility>
#include <vector>

namespace qconfig {

using quellon::FailureCause;

// Members are initialized in their order of declaration: the interfaces, root_ and file_ come
// first because the helpers after them are built from these. registry_ may still be null at this
// point, hence the tests before each call on it; a null one also makes the writer read-only.
ProfileCommands::ProfileCommands(const XInterfaceRef& manager, bool readOnly, std::ostream& out,
                                 Reporter& messages, Reference<EventReporter> reporter, Input input)
    : registry_(manager, USR_QUERY)
    , config_(manager, USR_QUERY)
    , checked_(manager, USR_QUERY)
    , entryValues_(manager, USR_QUERY)
    , text_(manager, USR_QUERY)
    , check_(manager, USR_QUERY)
    , root_(registry_.is() ? registry_->getRootKey() : XRegistryKeyRef())
    , file_(registry_.is() ? OUStringToUtf8(registry_->getURL()) : std::string())
    , out_(out)
    , listings_(text_, out)
    , notes_(messages)
    , reads_(text_, entryValues_, config_, root_, file_)
    , writes_({text_, checked_, config_, root_, XSectionRenameRef(manager, USR_QUERY)}, file_,
              readOnly || !registry_.is() || registry_->isReadOnly(), reads_, notes_, reporter)
    , input_(input) {
    // registry_ needs no test of its own, since without it root_ is null as well.
    if (!root_.is() || !config_.is() || !checked_.is() || !entryValues_.is() || !text_.is() ||
        !check_.is() || !XSectionRenameRef(manager, USR_QUERY).is()) {
        throw CommandFailure(ExitStatus::Failure,
                             "the component library gave no open configuration manager");
    }
    const XModifyBroadcasterRef broadcaster(manager, USR_QUERY);
    // Listening is optional: without a reporter or a broadcaster the commands run all the same.
    if (reporter.is() && broadcaster.is()) {
        broadcaster->addModifyListener(reporter->asModifyListener());
    }
}

void ProfileCommands::run(Command command) {
    const CommandOptions& options = command.options();
    itemEnd_ = options.null() ? '\0' : '\n';
    // Answered before any argument is looked at, so help works without a KEY.
    if (options.help()) {
        out_ << command.usage();
        return;
    }
    switch (command.kind()) {
    case Command::Kind::Get:
        return get(keyOf(command, false), options);
    case Command::Kind::Resolve:
        return print(reads_.resolved(keyOf(command, false)));
    case Command::Kind::Set: {
        // The key is built first because valueOf() needs it to type the value and may take the
        // last argument out of the command.
        const KeyArgument key = keyOf(command, false);
        return writes_.set(key, valueOf(command, key));
    }
    case Command::Kind::Delete:
        return writes_.remove(keyOf(command, true));
    case Command::Kind::List:
        // The order of the tests sets the precedence: --all wins over --section, which wins over
        // an argument; with none of them the section names are listed.
        if (options.all()) {
            // The optional keeps the pattern alive during the call, which gets a plain pointer,
            // null when there is no --match.
            const std::optional<KeyPattern> pattern =
                options.match() ? std::make_optional(KeyPattern(*options.match())) : std::nullopt;
            return listings_.all(options.json(), itemEnd_, pattern ? &*pattern : nullptr);
        }
        if (options.section()) {
            return listSection(keyOf(command, true), options);
        }
        if (command.arguments().empty()) {
            return listings_.sections(options.json(), itemEnd_);
        }
        return listSection(KeyArgument::section(command.argument(0)), options);
    case Command::Kind::Subst:
        return print(reads_.substituted(command.argument(0)));
    case Command::Kind::Flush:
        return flush();
    case Command::Kind::RenameSection:
        return writes_.renameSection(command.argument(0), command.argument(1), options.force());
    case Command::Kind::Check:
        return check();
    // These kinds end in the usage failure below; a merge enters through merge() with its fragment
    // already open.
    case Command::Kind::Services:
    case Command::Kind::Batch:
    case Command::Kind::Watch:
    case Command::Kind::Merge:
        break;
    }
    throw CommandFailure(ExitStatus::Usage, "'" + command.name() + "' is not a profile command");
}

void ProfileCommands::merge(const XEntryTextRef& fragment, bool keepExisting) {
    writes_.merge(fragment, keepExisting);
}

void ProfileCommands::check() {
    // All lines are printed before the throw, so the report is complete: two of them give two
    // output lines and then "2 lines of FILE not read". Repeated entries are not filtered out
    // here, whereas MergeFragment lets them pass.
    const std::vector<UnreadLine> lines = check_->findUnreadLines();
    for (const UnreadLine& line : lines) {
        out_ << file_ << ':' << line.line << ": " << UnreadLineText::of(line) << '\n';
    }
    if (!lines.empty()) {
        throw CommandFailure(ExitStatus::NotFound, std::to_string(lines.size()) +
                                                       (lines.size() == 1 ? " line" : " lines") +
                                                       " of " + file_ + " not read");
    }
}

void ProfileCommands::flush() {
    const SaveResult result = checked_->flushChecked();
    const bool changed = writes_.takeChanged();
    // Asked after the save, which may have taken the password out, and before the throw below, so
    // that a failed save does not suppress the warning.
    if (checked_->fileHoldsSecret()) {
        notes_.warnStillInFile(file_);
    }
    // A failed save of nothing this run changed (the password taken out, another writer's
    // change taken in) loses nothing the commands reported.
    if (!result.saved && changed) {
        throw CommandFailure(ExitStatus::Failure, "cannot write " + file_ + ": " +
                                                      FailureCause::describe(result, file_));
    }
}

void ProfileCommands::finish() {
    if (writes_.changed() || checked_->fileHoldsSecret()) {
        flush();
    }
}

KeyArgument ProfileCommands::keyOf(const Command& command, bool sectionAllowed) {
    const CommandOptions& options = command.options();
    if (options.section()) {
        // With --section, sectionAllowed is not consulted; a missing --entry becomes an empty
        // entry name.
        return KeyArgument::named(*options.section(), options.entry().value_or(std::string()));
    }
    return sectionAllowed ? KeyArgument::entryOrSection(command.argument(0))
                          : KeyArgument::entry(command.argument(0));
}

std::string ProfileCommands::valueOf(Command& command, const KeyArgument& key) {
    const CommandOptions& options = command.options();
    // With --stdin the command's arguments stay untouched; otherwise the last one is the value.
    std::string value = options.fromStandardInput()
                            ? StandardInputValue::read(input_.descriptor, input_.limit)
                            : command.takeLastArgument();
    return ProfileReads::typed(key, std::move(value), options.type());
}

void ProfileCommands::get(const KeyArgument& key, const CommandOptions& options) {
    // Every value gets its own item end; an empty result prints nothing.
    for (std::string& value : reads_.values(key, options)) {
        print(reads_.shown(key, std::move(value), options));
    }
}

void ProfileCommands::listSection(const KeyArgument& key, const CommandOptions& options) {
    // Listed under the name that the opened key reports, which need not be the spelling the user
    // typed.
    listings_.section(OUStringToUtf8(reads_.openSection(key)->getKeyName()), options.json(),
                      itemEnd_);
}

void ProfileCommands::print(const std::string& value) {
    out_ << value << itemEnd_;
}

} // namespace qconfig
