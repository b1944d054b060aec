// ProfileWrites runs qconfig's changing commands (set and delete) on one open configuration
// manager: every value is written and removed through its XEntryText, whose answer carries the
// cause of a refusal. An entry whose name holds "/", which the registry's key paths cannot spell,
// can be changed and deleted, but no new one is made and no such section is deleted, as the
// registry has no path for them. Owned by ProfileCommands; used by one thread, the manager does
// its own locking.
#pragma once

#include "tools/qconfig/EventReporter.hpp"
#include "tools/qconfig/KeyArgument.hpp"
#include "tools/qconfig/PasswordNotes.hpp"
#include "tools/qconfig/ProfileReads.hpp"
#include "tools/qconfig/WritePermission.hpp"

#include "quellon/runtime/XCheckedFlush.hpp"
#include "quellon/runtime/XConfigManager.hpp"
#include "quellon/runtime/XEntryText.hpp"
#include "quellon/runtime/XRegistryKey.hpp"
#include "quellon/runtime/XSectionRename.hpp"

#include <set>
#include <string>
#include <string_view>

namespace qconfig {

class ProfileWrites {
public:
    /// The objects a write goes through, all of one open configuration manager.
    struct Manager {
        XEntryTextRef text;
        XCheckedFlushRef checked;
        XConfigManagerRef config;
        XRegistryKeyRef root;
        XSectionRenameRef rename;
    };

    /// Changes of file through manager; readOnly refuses every change. Reads find what a delete
    /// removes; notes say what became of the mail password. With a reporter, each entry a
    /// command changes is watched by it first.
    ProfileWrites(Manager manager, const std::string& file, bool readOnly, ProfileReads& reads,
                  PasswordNotes& notes, Reference<EventReporter> reporter);
    ProfileWrites(const ProfileWrites&) = delete;
    ProfileWrites& operator=(const ProfileWrites&) = delete;

    /// Sets the entry to value; throws status 3 for a change the profile refuses.
    void set(const KeyArgument& key, const std::string& value);
    /// Deletes the entry or the section; throws status 1 when it is missing and status 3 for a
    /// change the profile refuses.
    void remove(const KeyArgument& key);
    /// Renames the section oldName to newName, merging into an existing one with merge; throws
    /// status 1 when oldName is missing and status 3 for a rename the profile refuses (newName
    /// exists, or no header can hold it) or one that would make a section whose name holds "/".
    void renameSection(const std::string& oldName, const std::string& newName, bool merge);
    /// Sets every entry of every section that fragment holds, in its order (of an entry it
    /// repeats, the value read first); with keepExisting, only those the profile lacks. Throws
    /// as set does.
    void merge(const XEntryTextRef& fragment, bool keepExisting);
    /// Whether a command changed the profile since the last call.
    [[nodiscard]] bool takeChanged();
    /// Whether a command changed the profile since the last takeChanged, which it leaves as is.
    [[nodiscard]] bool changed() const { return changed_; }

private:
    /// Deletes every entry of the section.
    void removeSection(const KeyArgument& key);
    /// Deletes the entry.
    void removeEntry(const KeyArgument& key);
    /// Throws status 3 when the set would make a section or an entry whose name holds "/",
    /// which no key path of the registry could reach.
    void checkCreatable(const KeyArgument& key);
    /// Throws status 3 unless the entry, or every entry of the section, is gone from the open
    /// profile.
    void checkGone(const KeyArgument& key);
    /// Whether the entry, or every entry of the section, is gone from the open profile.
    [[nodiscard]] bool isGone(const KeyArgument& key);
    /// Calls visit(key) for every entry of every section of fragment, in its order.
    template <typename Visit>
    static void forEachEntry(const XEntryTextRef& fragment, Visit visit);
    /// Lets the reporter, if any, watch the entry of the section (once per entry).
    void watch(std::string_view section, std::string_view entry);

    const Manager manager_;
    const std::string& file_;
    WritePermission permission_;
    ProfileReads& reads_;
    PasswordNotes& notes_;
    const Reference<EventReporter> reporter_;
    std::set<std::string> watched_;
    bool changed_ = false; // a command changed the profile since the last takeChanged
};

} // namespace qconfig
