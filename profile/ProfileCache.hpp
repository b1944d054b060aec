// ProfileCache is the one gateway between a registry and its profile file: it forwards reads,
// writes, lists and removals to the profile component, keeps the mail password in memory only,
// and tells listeners about every string write and removal that changed an entry.
// A registry owns it by value. The registry's mutex, held by every caller, serialises the file
// operations and the password; the cache mutex, always taken after it, guards the listener
// containers and the configuration manager reference.
#pragma once

#include "profile/OProfile.hpp"

#include "runtime/EventObject.hpp"
#include "runtime/InterfaceReferences.hpp"
#include "runtime/OMultiTypeInterfaceContainerHelper.hpp"
#include "runtime/OMutex.hpp"
#include "runtime/OPropertyListenerContainerHelper.hpp"
#include "runtime/OUString.hpp"
#include "runtime/PropertyChangeEvent.hpp"
#include "runtime/String.hpp"
#include "runtime/Usr_XInterface.hpp"

#include <chrono>
#include <cstdint>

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
// Listeners are looked up with the section and entry as the file sees them (blanks around each
// trimmed), so a write of " Directories " reaches the listeners of "Directories" while its events
// still carry the writer's spelling. Listener names are matched after lower-casing their ASCII
// letters; nothing else is done to the names registered, so "/Directories", "Directories/" or
// " Directories" never match. Property change listeners are called with the cache mutex
// released (a listener may call back into the cache on its own thread); modify listeners and
// disposal are called with it held. A listener's exception ends the delivery
// at once and passes to the caller of writeString or removeEntry with the cache mutex released;
// the profile has been written by then, and no modify event follows. Listeners added or removed
// during a delivery follow the rules of the listener containers' iterator.
//
// Outside changes. While impl_reportOutsideChanges(true) is on (a watching configuration
// manager turns it on), every take-in of a file that another process changed, by
// impl_takeInOutsideChanges, by flush() or by a read while impl_checkOutsideChangesOnRead is on,
// is followed, on the thread that made it and before the operation returns, by the events of each
// entry whose value the take-in changed in the model: the create, change or remove event as an
// own write or removal sends it (the same listeners, section before entry), then the modify event
// when the entry is a watched key. The entries come as ProfileDiff lists them: created and
// changed ones in the new file's order, then removed ones in the old file's order; names are
// spelt as the file spells them. An entry that this profile changed and has not saved yet keeps
// its own value (as a flush merges) and so sends nothing; the mail password is never reported.
// A listener's exception ends the events of that entry only and is dropped: the change is in
// the model already, and the next entries are still reported. Take-ins made during a delivery
// (a listener that flushes) are reported after it, in order. Turning reporting off, also from a
// listener, drops the events of the entries not yet reported.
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
    /// True when the file has the section, or it is "INet" and a password is held.
    bool hasSection(const char* section) override;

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
    /// Calls the change operation of every listener of the group (none when it is null).
    void impl_sendPropertyChangeEvent(usr::OInterfaceContainerHelper* group,
                                      const PropertyChangeEvent& event);
    /// Calls every modify listener, the cache mutex held, with the manager as source.
    void impl_sendModifyEvent();

    /// Turns the reporting of outside changes (see above) on or off; off after construction.
    void impl_reportOutsideChanges(bool report);
    /// Takes in the file when another process changed it (OProfile::takeInOutsideChanges) and
    /// reports what changed.
    void impl_takeInOutsideChanges();
    /// With a positive interval, every read (readString, readBool, readIdent, readValue, the
    /// lists, hasSection) first calls impl_takeInOutsideChanges when the interval has passed since
    /// the last such check; zero, the state after construction, turns the checks off.
    void impl_checkOutsideChangesOnRead(std::chrono::milliseconds interval);

private:
    struct PropertyGroups {
        usr::OInterfaceContainerHelper* section;
        usr::OInterfaceContainerHelper* entry;
    };

    void adoptFilePassword();
    bool forgetPassword();
    /// True when a file is open, a password is held and the file has no copy of its own: the
    /// lists then name the password entry themselves.
    [[nodiscard]] bool listsHeldPassword();
    [[nodiscard]] PropertyGroups findPropertyGroups(const String& section, const String& entry);
    void sendPropertyEvents(const String& section, const String& entry, const String* oldValue,
                            const String* newValue);
    void sendModifyEventIfWatched(const char* section, const char* entry);
    /// Sends the events of the recorded outside changes, unless a delivery of them is under way
    /// on this thread, which then sends them after its own.
    void deliverOutsideChanges();
    void deliverOutsideChange(const vos::ProfileDiff::Change& change);
    /// The check of impl_checkOutsideChangesOnRead, when one is due.
    void checkOutsideChanges();

    vos::OMutex cacheMutex_;
    usr::OPropertyListenerContainerHelper propertyListeners_;
    usr::OMultiTypeInterfaceContainerHelper modifyListeners_;
    Usr_XInterface* configManager_ = nullptr;
    String mailPassword_;
    bool secretInFile_ = false;         // a password was found in the file and is still there
    bool secretRemovalPending_ = false; // its removal waits for the next save
    bool reportingOutside_ = false;
    bool deliveringOutside_ = false; // outside changes are being reported on this thread
    std::chrono::milliseconds checkInterval_{0};
    std::chrono::steady_clock::time_point lastCheck_{};
};
