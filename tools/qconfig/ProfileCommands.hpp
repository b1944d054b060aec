// ProfileCommands runs qconfig's profile commands (get, resolve, set, delete, list, subst, flush)
// on one open configuration manager and writes their results to its output stream. It is used by
// one thread; the manager does its own locking. A section or entry whose name holds "/", which
// the registry's key paths cannot spell, is found through the listing of its parent key (named
// with --section and --entry); such an entry can be read, changed and deleted, but no new one is
// made and no such section is deleted, as the registry has no path for them. Every value is read,
// written and removed through the manager's XEntryText, whose answer carries the cause of a
// refusal.
#pragma once

#include "tools/qconfig/Command.hpp"
#include "tools/qconfig/EventReporter.hpp"
#include "tools/qconfig/KeyArgument.hpp"
#include "tools/qconfig/ProfileListings.hpp"
#include "tools/qconfig/Reporter.hpp"
#include "tools/qconfig/WritePermission.hpp"

#include "runtime/XCheckedFlush.hpp"
#include "runtime/XConfigManager.hpp"
#include "runtime/XEntryText.hpp"
#include "runtime/XEntryValues.hpp"
#include "runtime/XRegistryKey.hpp"
#include "runtime/XSimpleRegistry.hpp"

#include <cstdint>
#include <ostream>
#include <set>
#include <string>
#include <string_view>
#include <vector>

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
    /// Writes the profile's pending changes; throws status 3, naming the cause, when a save of
    /// changes made by the commands fails. Warns once when the file still holds the mail
    /// password.
    void flush();
    /// The profile's full path, for messages.
    [[nodiscard]] const std::string& file() const { return file_; }

private:
    void get(const KeyArgument& key, const CommandOptions& options);
    void resolve(const KeyArgument& key);
    void set(const KeyArgument& key, const std::string& value);
    void remove(const KeyArgument& key);
    void listSection(const KeyArgument& section, const CommandOptions& options);
    void subst(const std::string& text);

    /// The key the command names: its KEY argument, or --section and --entry.
    [[nodiscard]] static KeyArgument keyOf(const Command& command, bool sectionAllowed);
    /// The value the set command writes: its VALUE argument (moved out of the command), standard
    /// input for --stdin, in the canonical form of --type.
    [[nodiscard]] std::string valueOf(Command& command, const KeyArgument& key);
    /// The values get prints: the entry's (every copy with --all), else --default; throws
    /// status 1 when there are none.
    [[nodiscard]] std::vector<std::string> valuesOf(const KeyArgument& key,
                                                    const CommandOptions& options);
    /// The value in the form --type asks for; throws status 3 when it is not of the type, with
    /// the value masked when the key is the mail password.
    [[nodiscard]] static std::string typed(const KeyArgument& key, std::string value,
                                           const std::optional<CommandOptions::Type>& type);
    /// The value of the entry as the file's 8-bit text; throws status 1 when the entry or its
    /// section does not exist.
    [[nodiscard]] std::string readText(const KeyArgument& key);
    /// The key of the section, or empty when it does not exist.
    [[nodiscard]] XRegistryKeyRef findSection(const std::string& section);
    /// The key of the section; throws status 1 when it does not exist.
    [[nodiscard]] XRegistryKeyRef openSection(const KeyArgument& key);
    /// Throws status 3 when the set would make a section or an entry whose name holds "/",
    /// which no key path of the registry could reach.
    void checkCreatable(const KeyArgument& key);
    /// Lets the reporter, if any, watch the entry of the section (once per entry).
    void watch(std::string_view section, std::string_view entry);
    /// Writes the value to stdout followed by the item end (a newline, or NUL for -z).
    void print(const rtl::OUString& value);
    void print(const std::string& value);
    /// Whether the entry, or every entry of the section, is gone from the open profile.
    [[nodiscard]] bool isGone(const KeyArgument& key);

    const XSimpleRegistryRef registry_;
    const XConfigManagerRef config_;
    const XCheckedFlushRef checked_;
    const XEntryValuesRef entryValues_;
    const XEntryTextRef text_;
    const XRegistryKeyRef root_;
    const std::string file_;
    std::ostream& out_;
    ProfileListings listings_;
    WritePermission permission_;
    Reporter& messages_;
    const Reference<EventReporter> reporter_;
    const Input input_;
    char itemEnd_ = '\n';
    std::set<std::string> watched_;
    bool changed_ = false; // a command changed the profile since the last flush
    bool secretReported_ = false;
};

} // namespace qconfig
