// ProfileCache is the one gateway between a registry and its profile file: it forwards reads,
// writes, lists and removals to the profile component, keeps the mail password in memory only,
// and tells listeners about every string write and removal that changed an entry.
// A registry owns it by value. The registry's mutex, held by every caller, serialises the file
// operations and the password; the cache mutex, always taken after it, guards the listener
// containers and the configuration manager reference.
#pragma once

#include "quellon/profile/OProfile.hpp"
#include "quellon/profile/OutsideEvents.hpp"

#include "quellon/runtime/EventObject.hpp"
#include "quellon/runtime/InterfaceReferences.hpp"
#include "quellon/runtime/OMultiTypeInterfaceContainerHelper.hpp"
#include "quellon/runtime/OMutex.hpp"
#include "quellon/runtime/OPropertyListenerContainerHelper.hpp"
#include "quellon/runtime/OUString.hpp"
#include "quellon/runtime/PropertyChangeEvent.hpp"
#include "quellon/runtime/String.hpp"
#include "quellon/runtime/Usr_XInterface.hpp"

#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

// The password entry, section "INet" and entry "MailPassword", is held only in memory and never
// written to the file. It is recognised by the rules of the file's own names
// (profile/OProfile.hpp): every spelling that reaches the same file line ("inet", " INET" and
// "MailPassword\t" too) is the password, for reads, writes and removals alike. A copy found in the
// file is taken into memory and deleted from the file when the profile is opened and whenever the
// entry is read (a read-only profile keeps its copy, and is never written). The entry always reads
// as existing (an unset password reads as an empty text, never as the default) and the password
// lives as long as the cache, across close and later opens, until it is removed or a newly opened
// file brings a copy of its own. While a file is open and a password is held, the entry is listed
// as the last entry of section "INet" and that section exists (listed last when the file has none),
// so removing every entry of the section removes the password too.
// A copy found in the file stays there until a save removes it: fileHoldsSecret() tells.
//
// Events. After writeString and removeEntry, and only when they changed something:
//   - a create event when a write added a missing entry (old value void, new value the text);
//   - a change event when a write replaced a different text (old and new text; the comparison is
//     exact and over the whole values);
//   - a remove event when a removal took an entry away (old value the removed text, new value
//     void); for the password, when a password was held in memory or found in the file.
// Each goes first to the property change listeners filed under the section's name, then to those
// filed under section + "/" + entry; a listener filed under both receives both events. The
// property name is the section, or section + "/" + entry, as the writer spelt them; the source is
// empty, further false, the handle -1, and the values are whole texts. A change to one of the
// watched keys "Directories/Bookmark-Dir", "Directories/Work-Path" and "Directories/Explorer"
// (in any spelling the file matches) is followed by a modify event whose source is the
// configuration manager. writeBool and writeIdent send nothing.
//
// Listeners are filed and looked up under the names as the file sees them: section and entry
// (a registered name split at its first '/') each without the blanks around it, ASCII letter case
// ignored (ProfileName::listenerName). So a write of " Directories " reaches the listeners of
// "Directories", and a listener registered as " A / x " the writes of "a/X", while events still
// carry the writer's spelling; "/Directories" or "Directories/" never match. A listener of a
// section that offers XEntryChangeListener receives each of the section's events through
// entryChange, named section + "/" + entry. Property change listeners are called with the cache
// mutex released (a listener may call back into the cache on its own thread); modify listeners
// and disposal are called with it held. A listener's exception ends the delivery at once and
// passes to the caller of writeString or removeEntry with the cache mutex released; the profile
// has been written by then, and no modify event follows. Listeners added or removed during a
// delivery follow the rules of the listener containers' iterator.
//
// Outside changes. While impl_reportOutsideChanges(true) is on (a watching configuration
// manager turns it on), every take-in of a file that another process changed, by
// impl_takeInOutsideChanges or by flush(), records the entries whose values it changed in the
// model; nothing is delivered then. impl_takeOutsideEvents turns what was recorded into the calls
// that report it (OutsideEvents), found under the caller's registry mutex and the cache mutex, for
// the caller to make once it holds no lock: per entry the create, change or remove event as an own
// write or removal sends it (the same listeners, section before entry), then the modify event when
// the entry is a watched key. The entries come as ProfileDiff lists them: created and changed ones
// in the new file's order, then removed ones in the old file's order; names are spelt as the file
// spells them. An entry that this profile changed and has not saved yet keeps its own value (as a
// flush merges) and so sends nothing; the mail password is never reported.
class ProfileCache : public vos::OProfile {
public:
    ProfileCache();
    ~ProfileCache() override;
    ProfileCache(const ProfileCache&) = delete;
    ProfileCache& operator=(const ProfileCache&) = delete;

    /// Opens the profile as the profile component does, then takes a password found in it into
    /// memory and deletes it from the file.
    bool open(const char* path, TProfileOption option);

    /// The buffer form: true when the entry exists, the value cut to size - 1 bytes. The password
    /// entry reads as impl_readPassword answers.
    bool readString(const char* section, const char* entry, char* buffer, std::uint32_t size,
                    const char* defaultText) override;
    bool readBool(const char* section, const char* entry, bool defaultValue) override;
    std::uint32_t readIdent(const char* section, const char* entry, std::uint32_t firstId,
                            const char* const* texts, std::uint32_t defaultId) override;
    /// Writes the text (the password into memory only) and sends the create or change event.
    /// False, with no event, for a null text, a text or name the file cannot hold, or a failed
    /// write.
    bool writeString(const char* section, const char* entry, const char* value) override;
    bool writeBool(const char* section, const char* entry, bool value) override;
    bool writeIdent(const char* section, const char* entry, std::uint32_t firstId,
                    const char* const* texts, std::uint32_t id) override;
    /// Removes the entry and sends the remove event; true when something was removed. Removing
    /// the password forgets the one in memory and deletes any copy in the file.
    bool removeEntry(const char* section, const char* entry) override;
    /// The profile component's list, with the held password listed in section "INet".
    std::uint32_t getSectionEntries(const char* section, char* buffer, std::uint32_t size) override;
    /// The profile component's list, with "INet" listed when only the held password makes it.
    std::uint32_t getSections(const char* first, char* buffer, std::uint32_t size) override;
    /// The parts of the lists above, with the same names added at their end.
    std::uint64_t listSections(std::uint64_t cursor, std::size_t limit,
                               std::string& names) override;
    std::uint64_t listSectionEntries(const char* section, std::uint64_t cursor, std::size_t limit,
                                     std::string& names) override;
    /// Saves as the profile component does; a save that succeeds has taken a password found in
    /// the file out of it.
    bool flush() override;
    /// True when a password was found in the open file and no save has taken it out yet (a
    /// read-only profile never does).
    [[nodiscard]] bool fileHoldsSecret() const { return secretInFile_; }
    /// The whole value; true when the entry exists. The password entry always exists.
    bool readValue(const char* section, const char* entry, String& value) override;
    /// Every value of the entry in file order; the password entry has one, the held password.
    bool readAllValues(const char* section, const char* entry,
                       std::vector<String>& values) override;
    /// The place of the entry's value (OProfile F8); the password entry always exists, at a
    /// place that is never good, as its value is not in the model.
    std::optional<Place> locate(std::string_view section, std::string_view entry) override;
    /// readValue() for names given as text; the password rule holds.
    bool readText(std::string_view section, std::string_view entry, String& value) override;
    /// writeString() for names and a value given as text, answering what it did; the same
    /// events follow a write that changed the entry. The password goes into memory only.
    EntryOutcome writeText(std::string_view section, std::string_view entry,
                           std::string_view value) override;
    /// removeEntry() for names given as text, answering what it did; the same events follow.
    EntryOutcome removeText(std::string_view section, std::string_view entry) override;
    /// True when the file has the section, or it is "INet" and a password is held.
    bool hasSection(const char* section) override;
    /// Renames the section as the profile component does (the password held in memory stays
    /// where it is, "INet"), then sends for each entry of the old section its remove event under
    /// the old name and, unless the new section held it already, its create event under the new
    /// one; none when only the letter case of the name changed. A password entry that the rename
    /// brings into "INet" is taken into memory, as one found in the file is.
    EntryOutcome renameSection(std::string_view oldName, std::string_view newName,
                               bool merge) override;

    /// True when section + "/" + entry, each without the blanks around it, is one of the watched
    /// keys, in any letter case.
    [[nodiscard]] bool impl_isModified(const String& section, const String& entry) const;
    /// Takes a password still in the file into memory (deleting it there), then copies the
    /// password, cut to size - 1 bytes, into the buffer. Always true; the default never shows.
    bool impl_readPassword(char* buffer, std::uint32_t size, const char* defaultText);

    /// Stores the source of modify events, without counting it; null makes the source empty.
    void impl_setConfigManagerReference(Usr_XInterface* manager);
    void impl_addPropertyChangeListener(const rtl::OUString& name,
                                        const XPropertyChangeListenerRef& listener);
    void impl_removePropertyChangeListener(const rtl::OUString& name,
                                           const XPropertyChangeListenerRef& listener);
    void impl_addModifyListener(const XModifyListenerRef& listener);
    void impl_removeModifyListener(const XModifyListenerRef& listener);
    /// Calls disposing on every listener with the event and empties both containers.
    void impl_disposing(const EventObject& event);

    /// Deliver the create, change and remove events of the entry as described above.
    void impl_sendCreateEvent(const String& section, const String& entry, const String& newValue);
    void impl_sendChangeEvent(const String& section, const String& entry, const String& oldValue,
                              const String& newValue);
    void impl_sendRemoveEvent(const String& section, const String& entry, const String& oldValue);
    /// The same events for a new value viewed where the writer holds it, copied only for the
    /// listeners that receive it.
    void impl_sendCreateEvent(const String& section, const String& entry,
                              std::string_view newValue);
    void impl_sendChangeEvent(const String& section, const String& entry, const String& oldValue,
                              std::string_view newValue);
    /// Calls the change operation of every listener of the group (none when it is null); with
    /// named, the entry's event of a section group, a listener that offers XEntryChangeListener
    /// receives named through entryChange instead.
    void impl_sendPropertyChangeEvent(usr::OInterfaceContainerHelper* group,
                                      const PropertyChangeEvent& event,
                                      const PropertyChangeEvent* named = nullptr);
    /// Calls every modify listener, the cache mutex held, with the manager as source.
    void impl_sendModifyEvent();

    /// Turns the reporting of outside changes (see above) on or off; off after construction.
    void impl_reportOutsideChanges(bool report);
    /// Takes in the file when another process changed it (OProfile::takeInOutsideChanges).
    void impl_takeInOutsideChanges(bool rewritten);
    /// The calls that report what take-ins recorded since the last call (none while reporting is
    /// off); forgets it. Under the caller's registry mutex.
    [[nodiscard]] OutsideEvents impl_takeOutsideEvents();

private:
    struct PropertyGroups {
        usr::OInterfaceContainerHelper* section;
        usr::OInterfaceContainerHelper* entry;
    };

    void adoptFilePassword();
    /// The entries of the section in the file (the password held in memory left out), with
    /// their values, in file order.
    [[nodiscard]] std::vector<std::pair<String, String>> fileEntries(std::string_view section);
    /// The mail password held, after taking in a value the file holds (adoptFilePassword);
    /// valid until the password next changes.
    [[nodiscard]] std::string_view heldPassword();
    bool forgetPassword();
    /// True when a file is open, a password is held and the file has no copy of its own: the
    /// lists then name the password entry themselves.
    [[nodiscard]] bool listsHeldPassword();
    [[nodiscard]] PropertyGroups findPropertyGroups(const String& section, const String& entry);
    void sendPropertyEvents(const String& section, const String& entry,
                            const std::string_view* oldValue, const std::string_view* newValue);
    void sendModifyEventIfWatched(std::string_view section, std::string_view entry);
    /// Adds the calls that report change to events, the listeners found under the cache mutex.
    void addOutsideEvents(const vos::ProfileDiff::Change& change, OutsideEvents& events);

    vos::OMutex cacheMutex_;
    usr::OPropertyListenerContainerHelper propertyListeners_;
    usr::OMultiTypeInterfaceContainerHelper modifyListeners_;
    Usr_XInterface* configManager_ = nullptr;
    String mailPassword_;
    bool secretInFile_ = false;         // a password was found in the file and is still there
    bool secretRemovalPending_ = false; // its removal waits for the next save
    bool reportingOutside_ = false;
};
