// ProfileCommands runs qconfig's profile commands (get, resolve, set, delete, rename-section,
// list, check, subst, flush, and merge for a fragment the Application opened)
// on one open configuration manager and writes their results to its output stream: it owns what
// the command families share (the manager's interfaces, the file's name, the item end) and hands
// reads to ProfileReads, changes to ProfileWrites, listings to ProfileListings and what concerns
// the mail password to PasswordNotes. It is used by one thread; the manager does its own locking.
#pragma once

#include "tools/qconfig/Command.hpp"
#include "tools/qconfig/EventReporter.hpp"
#include "tools/qconfig/KeyArgument.hpp"
#include "tools/qconfig/PasswordNotes.hpp"
#include "tools/qconfig/ProfileListings.hpp"
#include "tools/qconfig/ProfileReads.hpp"
#include "tools/qconfig/ProfileWrites.hpp"
#include "tools/qconfig/Reporter.hpp"

#include "quellon/runtime/XCheckedFlush.hpp"
#include "quellon/runtime/XConfigManager.hpp"
#include "quellon/runtime/XEntryText.hpp"
#include "quellon/runtime/XEntryValues.hpp"
#include "quellon/runtime/XProfileCheck.hpp"
#include "quellon/runtime/XRegistryKey.hpp"
#include "quellon/runtime/XSimpleRegistry.hpp"

#include <cstdint>
#include <ostream>
#include <string>

namespace qconfig {

class ProfileCommands {
public:
    /// Where set --stdin reads its value, and the most bytes it takes from there.
    struct Input {
        int descriptor;
        std::uint64_t limit;
    };

    /// Commands on manager, an open configuration manager; readOnly refuses every change even
    /// when the profile could be written. Warnings and notes go to messages. With a reporter,
    /// each entry a command changes is watched by it first.
    ProfileCommands(const XInterfaceRef& manager, bool readOnly, std::ostream& out,
                    Reporter& messages, Reference<EventReporter> reporter, Input input);
    ProfileCommands(const ProfileCommands&) = delete;
    ProfileCommands& operator=(const ProfileCommands&) = delete;

    /// Runs one profile command; throws a CommandFailure with status 1 for a missing key or
    /// section and status 3 for a change the profile refuses.
    void run(Command command);
    /// Sets the entries of fragment (see ProfileWrites::merge).
    void merge(const XEntryTextRef& fragment, bool keepExisting);
    /// Writes the profile's pending changes; throws status 3, naming the cause, when a save of
    /// changes made by the commands fails. Warns once when the file still holds the mail
    /// password.
    void flush();
    /// The end of a run: flush() when a command changed the profile since the last flush or the
    /// file holds the mail password; otherwise nothing, since closing the profile saves any
    /// other pending change, and another writer's change taken in (two status reads of the
    /// file) would serve nobody after the last command.
    void finish();
    /// The profile's full path, for messages.
    [[nodiscard]] const std::string& file() const { return file_; }

private:
    void get(const KeyArgument& key, const CommandOptions& options);
    void listSection(const KeyArgument& section, const CommandOptions& options);
    /// Prints each line the profile does not read as FILE:LINE: WHAT; throws status 1 when there
    /// is one.
    void check();

    /// The key the command names: its KEY argument, or --section and --entry.
    [[nodiscard]] static KeyArgument keyOf(const Command& command, bool sectionAllowed);
    /// The value the set command writes: its VALUE argument (moved out of the command), standard
    /// input for --stdin, in the canonical form of --type.
    [[nodiscard]] std::string valueOf(Command& command, const KeyArgument& key);
    /// Writes the value to stdout followed by the item end (a newline, or NUL for -z).
    void print(const std::string& value);

    const XSimpleRegistryRef registry_;
    const XConfigManagerRef config_;
    const XCheckedFlushRef checked_;
    const XEntryValuesRef entryValues_;
    const XEntryTextRef text_;
    const XProfileCheckRef check_;
    const XRegistryKeyRef root_;
    const std::string file_;
    std::ostream& out_;
    ProfileListings listings_;
    PasswordNotes notes_;
    ProfileReads reads_;
    ProfileWrites writes_;
    const Input input_;
    char itemEnd_ = '\n';
};

} // namespace qconfig
