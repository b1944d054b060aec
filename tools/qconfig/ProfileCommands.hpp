// ProfileCommands runs qconfig's profile commands (get, resolve, set, delete, list, subst, flush)
// on one open configuration manager and writes their results to its output stream. It is used by
// one thread; the manager does its own locking.
#pragma once

#include "tools/qconfig/Command.hpp"
#include "tools/qconfig/EventReporter.hpp"
#include "tools/qconfig/KeyArgument.hpp"

#include "runtime/XCheckedFlush.hpp"
#include "runtime/XConfigManager.hpp"
#include "runtime/XRegistryKey.hpp"
#include "runtime/XSimpleRegistry.hpp"

#include <ostream>
#include <set>
#include <string>

namespace qconfig {

class ProfileCommands {
public:
    /// Commands on manager, an open configuration manager; readOnly refuses every change even
    /// when the profile could be written. With a reporter, each entry a command changes is
    /// watched by it first.
    ProfileCommands(const XInterfaceRef& manager, bool readOnly, std::ostream& out,
                    Reference<EventReporter> reporter);
    ProfileCommands(const ProfileCommands&) = delete;
    ProfileCommands& operator=(const ProfileCommands&) = delete;

    /// Runs one profile command; throws a CommandFailure with status 1 for a missing key or
    /// section and status 3 for a change the profile refuses.
    void run(const Command& command);
    /// Writes the profile's pending changes; throws status 3, naming the cause, when a save of
    /// changes made by the commands fails. Warns once on standard error when the file still
    /// holds the mail password.
    void flush();
    /// The profile's full path, for messages.
    [[nodiscard]] const std::string& file() const { return file_; }

private:
    void get(const KeyArgument& key);
    void resolve(const KeyArgument& key);
    void set(const KeyArgument& key, const std::string& value);
    void remove(const KeyArgument& key);
    void list();
    void listSection(const KeyArgument& section);
    void subst(const std::string& text);

    /// The value of the entry; throws status 1 when the entry or its section does not exist.
    [[nodiscard]] rtl::OUString readEntry(const KeyArgument& key);
    /// The key of the section; throws status 1 when it does not exist.
    [[nodiscard]] XRegistryKeyRef openSection(const KeyArgument& key);
    /// Throws status 3 unless the profile may be changed.
    void checkWritable();
    /// Lets the reporter, if any, watch the entry (once per entry).
    void watch(const std::string& entryPath);
    /// Writes the value to stdout with its newline.
    void print(const rtl::OUString& value);

    const XSimpleRegistryRef registry_;
    const XConfigManagerRef config_;
    const XCheckedFlushRef checked_;
    const XRegistryKeyRef root_;
    const bool readOnly_;
    const std::string file_;
    std::ostream& out_;
    const Reference<EventReporter> reporter_;
    std::set<std::string> watched_;
    bool changed_ = false; // a command changed the profile since the last flush
    bool secretReported_ = false;
    bool writableChecked_ = false;
};

} // namespace qconfig
