/*
 * Puts a layer over vos::OProfile that holds the password entry in memory and tells listeners
 * about writes, removals and renames. Reads and text writes that name the password entry work on
 * mailPassword_, which adoptFilePassword fills from the file while removing the entry there; other
 * names go on to the base class. The list methods add the held password's names to the file's own.
 * writeText and removeText read the old value first, then send property events and, for watched
 * entries, modify events. Changes made outside become OutsideEvents for later delivery.
 * cacheMutex_ is locked around work on the listener containers.
 */
#include "quellon/profile/ProfileCache.hpp"

#include "quellon/runtime/CaseFold.hpp"
#include "quellon/runtime/KnownKeys.hpp"
#include "quellon/runtime/OInterfaceIteratorHelper.hpp"
#include "quellon/runtime/ProfileName.hpp"
#include "quellon/runtime/TextConversion.hpp"
#include "quellon/runtime/UsrAny.hpp"
#include "quellon/runtime/XEntryChangeListener.hpp"
#include "quellon/runtime/XModifyListener.hpp"
#include "quellon/runtime/XPropertyChangeListener.hpp"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string_view>

namespace {

constexpr const char* passwordSection = KnownKeys::passwordSection;
constexpr const char* passwordEntry = KnownKeys::passwordEntry;

/// The text of a name argument; a null name is the empty one.
std::string_view argument(const char* name) {
    return name ? std::string_view(name) : std::string_view();
}

/// True when the section is the password's, in any spelling the file matches.
bool isPasswordSection(std::string_view section) {
    return KnownKeys::isPasswordSection(section);
}

/// True when section and entry name the password entry, in any spelling the file matches.
bool isPasswordEntry(std::string_view section, std::string_view entry) {
    return KnownKeys::isPassword(section, entry);
}

/// The name as the file sees it: without the blanks around it.
String fileName(const String& name) {
    return String(ProfileName::trim(name.view()));
}

/// The list that fill(buffer, size) answers (the NUL-separated form of getSections) with name
/// added at its end: the size query grows by the name and its NUL; a fill adds it when the
/// list was not cut and the name fits whole before the closing NUL.
template <class Fill>
std::uint32_t listWithName(Fill fill, std::string_view name, char* buffer, std::uint32_t size) {
    // Both counts are 64 bits wide, so adding the name cannot wrap before the clamp below. An
    // answer of 0 stays 0, while an empty list of an open file answers 1 for its closing NUL.
    const std::uint64_t needed = fill(nullptr, 0);
    const std::uint64_t extra = name.size() + 1;
    if (!buffer || size == 0) {
        return needed < 1 ? 0
                          : static_cast<std::uint32_t>(std::min<std::uint64_t>(
                                needed + extra, std::numeric_limits<std::uint32_t>::max()));
    }
    const std::uint32_t used = fill(buffer, size);
    // A used that differs from needed means the list was cut, and a name added after the cut would
    // hide the gap. For a list holding "a", used is 3; a name of two letters has extra 3, so the
    // buffer must have at least 6 bytes.
    if (used < 1 || used != needed || used + extra > size) {
        return used;
    }
    // The name starts on the list's closing NUL, and two new NULs follow: one ends the name, one
    // the list. "a" with "pw" added becomes a, NUL, p, w, NUL, NUL, and the answer is 3 + 3 = 6.
    char* const end = buffer + used - 1;
    std::memcpy(end, name.data(), name.size());
    end[name.size()] = '\0';
    end[name.size() + 1] = '\0';
    return static_cast<std::uint32_t>(used + extra);
}

/// Copies the text, cut to size - 1 bytes, with a terminating NUL; nothing without a buffer.
void copyToBuffer(const String& text, char* buffer, std::uint32_t size) {
    if (!buffer || size == 0) {
        return;
    }
    // size is at least 1 here, so size - 1 cannot wrap. With size 4, a text of 6 bytes is cut to 3
    // and the NUL takes the fourth byte.
    const std::size_t length = std::min<std::size_t>(text.Len(), size - 1);
    std::memcpy(buffer, text.GetBuffer(), length);
    buffer[length] = '\0';
}

/// The key under which listeners for the 8-bit name are filed: the file's rule for names.
rtl::OUString listenerKey(const String& name) {
    return StringToOUString(String(ProfileName::listenerName(name.view())), CHARSET_SYSTEM);
}

/// The key under which listeners registered with the name are filed.
rtl::OUString listenerKey(const rtl::OUString& name) {
    // Converts to the 8-bit form and uses the overload above, so that registering and sending
    // build their keys by one rule; a listener is found only under an equal key.
    return listenerKey(OUStringToString(name, CHARSET_SYSTEM));
}

/// The listener's entry side, when it wants the events of a section named after the entry.
XEntryChangeListenerRef entrySide(XPropertyChangeListener* listener) {
    // The query leaves the reference empty when the listener lacks the interface, which callers
    // test with is().
    return XEntryChangeListenerRef(XInterfaceRef(listener), USR_QUERY);
}

/// A value of an event: the text as a string, or void when there is none.
UsrAny eventValue(const std::string_view* text) {
    UsrAny value;
    // A null pointer and a pointer to an empty text differ: the first gives void, the second an
    // empty string. This lets a listener tell a created or removed entry from one whose text is
    // empty.
    if (text) {
        value.setString(StringToOUString(String(*text), CHARSET_SYSTEM));
    } else {
        value.setVoid();
    }
    return value;
}

/// The property change event for the named property, without a source.
PropertyChangeEvent makeEvent(const String& name, const std::string_view* oldValue,
                              const std::string_view* newValue) {
    PropertyChangeEvent event;
    event.PropertyName = StringToOUString(name, CHARSET_SYSTEM);
    event.Further = false;
    event.PropertyHandle = -1;
    event.OldValue = eventValue(oldValue);
    event.NewValue = eventValue(newValue);
    return event;
}

} // namespace

ProfileCache::ProfileCache()
    : propertyListeners_(cacheMutex_)
    , modifyListeners_(cacheMutex_) {}

ProfileCache::~ProfileCache() = default;

bool ProfileCache::open(const char* path, TProfileOption option) {
    // Both flags describe the file being opened, so what was noted for an earlier one is cleared
    // first, even if opening then fails. mailPassword_ is left as it is; adoptFilePassword
    // replaces it when the new file has a password entry.
    secretInFile_ = false;
    secretRemovalPending_ = false;
    if (!vos::OProfile::open(path, option)) {
        return false;
    }
    // Runs at once so that a password stored in the file is held before the first listing:
    // listsHeldPassword does not call adoptFilePassword itself.
    adoptFilePassword();
    return true;
}

bool ProfileCache::readString(const char* section, const char* entry, char* buffer,
                              std::uint32_t size, const char* defaultText) {
    // argument turns a null name into an empty text for this comparison only. The base class still
    // gets the pointers as they came, so null keeps the meaning it has there.
    if (isPasswordEntry(argument(section), argument(entry))) {
        return impl_readPassword(buffer, size, defaultText);
    }
    return vos::OProfile::readString(section, entry, buffer, size, defaultText);
}

bool ProfileCache::readBool(const char* section, const char* entry, bool defaultValue) {
    if (isPasswordEntry(argument(section), argument(entry))) {
        return boolOf(heldPassword(), defaultValue);
    }
    return vos::OProfile::readBool(section, entry, defaultValue);
}

std::uint32_t ProfileCache::readIdent(const char* section, const char* entry, std::uint32_t firstId,
                                      const char* const* texts, std::uint32_t defaultId) {
    if (isPasswordEntry(argument(section), argument(entry))) {
        return identOf(heldPassword(), firstId, texts, defaultId);
    }
    return vos::OProfile::readIdent(section, entry, firstId, texts, defaultId);
}

bool ProfileCache::writeString(const char* section, const char* entry, const char* value) {
    // A null value must stop here, because writeText takes a string_view and building one from
    // null is undefined.
    return value && writeText(argument(section), argument(entry), value).accepted();
}

EntryOutcome ProfileCache::writeText(std::string_view section, std::string_view entry,
                                     std::string_view value) {
    // The old value must be read before the write replaces it: it decides between a create event,
    // a change event and none. For the password entry readText answers true even when nothing is
    // held, so a first password is sent as a change from the empty text, not as a create.
    String oldValue;
    const bool existed = readText(section, entry, oldValue);
    EntryOutcome outcome = EntryOutcome::done();
    if (isPasswordEntry(section, entry)) {
        mailPassword_ = String(value);
    } else {
        outcome = vos::OProfile::writeText(section, entry, value);
        // A refused write returns before any event is sent.
        if (!outcome.accepted()) {
            return outcome;
        }
    }
    if (!existed) {
        impl_sendCreateEvent(String(section), String(entry), value);
    } else if (oldValue.view() == value) {
        // An equal text ends here, after it was handed to the store but before any property or
        // modify event.
        return EntryOutcome::unchanged();
    } else {
        impl_sendChangeEvent(String(section), String(entry), oldValue, value);
    }
    sendModifyEventIfWatched(section, entry);
    return outcome;
}

bool ProfileCache::writeBool(const char* section, const char* entry, bool value) {
    return vos::OProfile::writeBool(section, entry, value);
}

bool ProfileCache::writeIdent(const char* section, const char* entry, std::uint32_t firstId,
                              const char* const* texts, std::uint32_t id) {
    return vos::OProfile::writeIdent(section, entry, firstId, texts, id);
}

bool ProfileCache::removeEntry(const char* section, const char* entry) {
    // Only an actual removal counts as success; an unchanged outcome, as for a password that was
    // not there, gives false.
    return removeText(argument(section), argument(entry)).kind == EntryOutcome::Kind::done;
}

EntryOutcome ProfileCache::removeText(std::string_view section, std::string_view entry) {
    String oldValue;
    // Read before the removal, because the remove event carries the old text. The answer is
    // ignored since the outcome below decides whether there was anything to remove. For the
    // password entry this read also takes over a password from the file, so forgetPassword then
    // finds it held.
    static_cast<void>(readText(section, entry, oldValue));
    const EntryOutcome outcome =
        isPasswordEntry(section, entry)
            ? (forgetPassword() ? EntryOutcome::done() : EntryOutcome::unchanged())
            : vos::OProfile::removeText(section, entry);
    if (outcome.kind != EntryOutcome::Kind::done) {
        return outcome;
    }
    impl_sendRemoveEvent(String(section), String(entry), oldValue);
    sendModifyEventIfWatched(section, entry);
    return outcome;
}

std::uint32_t ProfileCache::getSectionEntries(const char* section, char* buffer,
                                              std::uint32_t size) {
    // listWithName runs this once for the size and, when given a buffer, once more to fill it;
    // both runs must list the same names for the added one to be written.
    const auto fill = [this, section](char* names, std::uint32_t room) {
        return vos::OProfile::getSectionEntries(section, names, room);
    };
    if (isPasswordSection(argument(section)) && listsHeldPassword()) {
        return listWithName(fill, passwordEntry, buffer, size);
    }
    return fill(buffer, size);
}

std::uint32_t ProfileCache::getSections(const char* first, char* buffer, std::uint32_t size) {
    const auto fill = [this, first](char* names, std::uint32_t room) {
        return vos::OProfile::getSections(first, names, room);
    };
    // The section's name is added only when the file has no such section, or it would be listed
    // twice. The base class's hasSection is asked because the override also answers true for a
    // held password, and the name would then be left out.
    if (listsHeldPassword() && !vos::OProfile::hasSection(passwordSection)) {
        return listWithName(fill, passwordSection, buffer, size);
    }
    return fill(buffer, size);
}

namespace {

/// The cursor of the part that holds only the name added at the end of a list.
constexpr std::uint64_t addedNameCursor = vos::OProfile::ListEnd - 1;

/// The next cursor of a list whose part list(cursor) answers, with name added after its last
/// part when add holds.
template <class List>
std::uint64_t listWithAddedName(List list, bool add, std::string_view name, std::uint64_t cursor,
                                std::string& names) {
    // A caller pages through the list by passing back each answered cursor until ListEnd. This
    // cursor means the base class's list is finished and only the added name is left, so the base
    // class is not asked again. It must not be a cursor the base class hands out itself.
    if (cursor == addedNameCursor) {
        names += name;
        names += '\0';
        return vos::OProfile::ListEnd;
    }
    const std::uint64_t next = list(cursor);
    // When add holds, the end of the base list is replaced by addedNameCursor, so the added name
    // comes in a part of its own. Base answers of 40 and then ListEnd reach the caller as 40,
    // addedNameCursor and, after one more call, ListEnd.
    return next == vos::OProfile::ListEnd && add ? addedNameCursor : next;
}

} // namespace

std::uint64_t ProfileCache::listSections(std::uint64_t cursor, std::size_t limit,
                                         std::string& names) {
    const auto list = [&](std::uint64_t from) {
        return vos::OProfile::listSections(from, limit, names);
    };
    const bool add = listsHeldPassword() && !vos::OProfile::hasSection(passwordSection);
    return listWithAddedName(list, add, passwordSection, cursor, names);
}

std::uint64_t ProfileCache::listSectionEntries(const char* section, std::uint64_t cursor,
                                               std::size_t limit, std::string& names) {
    const auto list = [&](std::uint64_t from) {
        return vos::OProfile::listSectionEntries(section, from, limit, names);
    };
    const bool add = isPasswordSection(argument(section)) && listsHeldPassword();
    return listWithAddedName(list, add, passwordEntry, cursor, names);
}

bool ProfileCache::flush() {
    const bool saved = vos::OProfile::flush();
    // The password's removal counts as stored only after a successful save. When saving fails both
    // flags stay set, and a later flush that succeeds clears them.
    if (saved && secretRemovalPending_) {
        secretInFile_ = false;
        secretRemovalPending_ = false;
    }
    return saved;
}

bool ProfileCache::readValue(const char* section, const char* entry, String& value) {
    // Null names are answered here, with value emptied, because readText takes string_views, which
    // cannot be built from null.
    if (!section || !entry) {
        value = String();
        return false;
    }
    return readText(section, entry, value);
}

bool ProfileCache::readText(std::string_view section, std::string_view entry, String& value) {
    // Answers true even when the held password is empty, so a caller cannot tell an unset password
    // from an empty one by the answer.
    if (isPasswordEntry(section, entry)) {
        value = String(heldPassword());
        return true;
    }
    return vos::OProfile::readText(section, entry, value);
}

std::optional<vos::OProfile::Place> ProfileCache::locate(std::string_view section,
                                                         std::string_view entry) {
    if (isPasswordEntry(section, entry)) {
        // The held password has no position in the file. A default Place is answered instead of
        // nullopt, in keeping with readText, which reports this entry as present.
        return Place{};
    }
    return vos::OProfile::locate(section, entry);
}

bool ProfileCache::readAllValues(const char* section, const char* entry,
                                 std::vector<String>& values) {
    if (isPasswordEntry(argument(section), argument(entry))) {
        // The password entry has exactly one value, possibly empty. The element is created first
        // so that readValue has a front() to write into.
        values.assign(1, String());
        return readValue(section, entry, values.front());
    }
    return vos::OProfile::readAllValues(section, entry, values);
}

bool ProfileCache::hasSection(const char* section) {
    // A held password makes its section exist even when the file has none, which agrees with the
    // name getSections adds.
    return vos::OProfile::hasSection(section) ||
           (isPasswordSection(argument(section)) && listsHeldPassword());
}

EntryOutcome ProfileCache::renameSection(std::string_view oldName, std::string_view newName,
                                         bool merge) {
    // A new name that differs only in case or surrounding blanks, such as " MAIL " for "Mail",
    // names the same section. moved then stays empty and the rename sends no events.
    const bool respelt = CaseFold::equal(ProfileName::trim(oldName), ProfileName::trim(newName));
    const std::vector<std::pair<String, String>> moved =
        respelt ? std::vector<std::pair<String, String>>() : fileEntries(oldName);
    // What the new section already had must be noted before the rename, since afterwards the moved
    // entries are found there too. newHad runs parallel to moved, one answer for each entry.
    std::vector<bool> newHad;
    for (const auto& [entry, value] : moved) {
        String ignored;
        newHad.push_back(vos::OProfile::readText(newName, entry.view(), ignored));
    }
    const EntryOutcome outcome = vos::OProfile::renameSection(oldName, newName, merge);
    if (outcome.kind != EntryOutcome::Kind::done) {
        return outcome;
    }
    // The rename may have given an entry the password's section and name; it is then taken into
    // memory as in open. This comes before the loop, so that the reads there see the final state.
    adoptFilePassword();
    for (std::size_t index = 0; index < moved.size(); ++index) {
        const auto& [entry, value] = moved[index];
        // Each moved entry is told as a removal under the old name with the value it had, then as
        // a creation under the new name. The new value is read afresh through readText, and an
        // entry the new section had before gets no create event.
        impl_sendRemoveEvent(String(oldName), entry, value);
        sendModifyEventIfWatched(oldName, entry.view());
        String now;
        if (!newHad[index] && readText(newName, entry.view(), now)) {
            impl_sendCreateEvent(String(newName), entry, now);
            sendModifyEventIfWatched(newName, entry.view());
        }
    }
    return outcome;
}

std::vector<std::pair<String, String>> ProfileCache::fileEntries(std::string_view section) {
    const String name(section);
    // The call without a buffer answers the size needed, and the second call fills a buffer of
    // just that size.
    std::vector<char> names(vos::OProfile::getSectionEntries(name.GetBuffer(), nullptr, 0));
    const std::uint32_t used = vos::OProfile::getSectionEntries(
        name.GetBuffer(), names.data(), static_cast<std::uint32_t>(names.size()));
    std::vector<std::pair<String, String>> entries;
    // Steps from one name to the next across its NUL. For "ab" and "c", used is 6 and at goes 0,
    // 3, 5, where 5 + 1 < 6 fails at the closing NUL. Adding 1 to at, not taking 1 from used,
    // keeps an answer of 0 from wrapping.
    for (std::uint32_t at = 0; at + 1 < used;
         at += static_cast<std::uint32_t>(std::strlen(names.data() + at) + 1)) {
        String entry(names.data() + at);
        String value;
        static_cast<void>(vos::OProfile::readText(section, entry.view(), value));
        entries.emplace_back(std::move(entry), std::move(value));
    }
    return entries;
}

bool ProfileCache::impl_isModified(const String& section, const String& entry) const {
    return KnownKeys::isWatched(section.view(), entry.view());
}

// The default text is left unnamed because it plays no part: an empty password is answered as an
// empty text with true, not as the default.
bool ProfileCache::impl_readPassword(char* buffer, std::uint32_t size, const char*) {
    adoptFilePassword();
    copyToBuffer(mailPassword_, buffer, size);
    return true;
}

void ProfileCache::impl_setConfigManagerReference(Usr_XInterface* manager) {
    vos::OGuard guard(cacheMutex_);
    // impl_sendModifyEvent reads this under the same mutex and makes it the source of its event.
    configManager_ = manager;
}

void ProfileCache::impl_addPropertyChangeListener(const rtl::OUString& name,
                                                  const XPropertyChangeListenerRef& listener) {
    vos::OGuard guard(cacheMutex_);
    // The name may be a section alone or a section, a slash and an entry; findPropertyGroups looks
    // up both forms.
    static_cast<void>(propertyListeners_.addInterface(listenerKey(name), listener));
}

void ProfileCache::impl_removePropertyChangeListener(const rtl::OUString& name,
                                                     const XPropertyChangeListenerRef& listener) {
    vos::OGuard guard(cacheMutex_);
    static_cast<void>(propertyListeners_.removeInterface(listenerKey(name), listener));
}

void ProfileCache::impl_addModifyListener(const XModifyListenerRef& listener) {
    vos::OGuard guard(cacheMutex_);
    // Modify listeners are not filed by name: they share one key, the interface's own id, and the
    // sending code must ask for that same key.
    static_cast<void>(modifyListeners_.addInterface(XModifyListener::getSmartUik(), listener));
}

void ProfileCache::impl_removeModifyListener(const XModifyListenerRef& listener) {
    vos::OGuard guard(cacheMutex_);
    static_cast<void>(modifyListeners_.removeInterface(XModifyListener::getSmartUik(), listener));
}

void ProfileCache::impl_disposing(const EventObject& event) {
    vos::OGuard guard(cacheMutex_);
    propertyListeners_.disposeAndClear(event);
    modifyListeners_.disposeAndClear(event);
}

void ProfileCache::impl_sendCreateEvent(const String& section, const String& entry,
                                        const String& newValue) {
    impl_sendCreateEvent(section, entry, newValue.view());
}

void ProfileCache::impl_sendChangeEvent(const String& section, const String& entry,
                                        const String& oldValue, const String& newValue) {
    impl_sendChangeEvent(section, entry, oldValue, newValue.view());
}

void ProfileCache::impl_sendRemoveEvent(const String& section, const String& entry,
                                        const String& oldValue) {
    const std::string_view before = oldValue.view();
    // The null new value becomes void in the event, which marks a removal.
    sendPropertyEvents(section, entry, &before, nullptr);
}

void ProfileCache::impl_sendCreateEvent(const String& section, const String& entry,
                                        std::string_view newValue) {
    // The null old value becomes void in the event, which marks a creation.
    sendPropertyEvents(section, entry, nullptr, &newValue);
}

void ProfileCache::impl_sendChangeEvent(const String& section, const String& entry,
                                        const String& oldValue, std::string_view newValue) {
    const std::string_view before = oldValue.view();
    sendPropertyEvents(section, entry, &before, &newValue);
}

void ProfileCache::impl_sendPropertyChangeEvent(usr::OInterfaceContainerHelper* group,
                                                const PropertyChangeEvent& event,
                                                const PropertyChangeEvent* named) {
    if (!group) {
        return;
    }
    usr::OInterfaceIteratorHelper listeners(*group);
    while (listeners.hasMoreElements()) {
        auto* listener = static_cast<XPropertyChangeListener*>(listeners.next());
        // named is passed only for a section's group. There a listener with an entry side gets
        // entryChange in place of propertyChange, never both: for entry "Host" of section "Mail"
        // it is told "Mail/Host", while the other listeners of the section are told "Mail".
        const XEntryChangeListenerRef entry = named ? entrySide(listener) : nullptr;
        if (entry.is()) {
            entry->entryChange(*named);
        } else {
            listener->propertyChange(event);
        }
    }
}

void ProfileCache::impl_sendModifyEvent() {
    vos::OGuard guard(cacheMutex_);
    usr::OInterfaceContainerHelper* group =
        modifyListeners_.getContainer(XModifyListener::getSmartUik());
    if (!group) {
        return;
    }
    EventObject event;
    event.Source = XInterfaceRef(configManager_);
    usr::OInterfaceIteratorHelper listeners(*group);
    while (listeners.hasMoreElements()) {
        static_cast<XModifyListener*>(listeners.next())->modified(event);
    }
}

void ProfileCache::impl_reportOutsideChanges(bool report) {
    reportingOutside_ = report;
    recordOutsideChanges(report);
}

void ProfileCache::impl_takeInOutsideChanges(bool rewritten) {
    takeInOutsideChanges(rewritten);
}

OutsideEvents ProfileCache::impl_takeOutsideEvents() {
    OutsideEvents events;
    for (const vos::ProfileDiff::Change& change : takeOutsideChanges()) {
        // Changes taken while reporting is off are dropped here, not kept for a later call.
        if (reportingOutside_) {
            addOutsideEvents(change, events);
        }
    }
    return events;
}

void ProfileCache::addOutsideEvents(const vos::ProfileDiff::Change& change, OutsideEvents& events) {
    const String section(change.section);
    const String entry(change.entry);
    // The password is held in memory, so a change to its entry in the file is not told to
    // listeners, and no entry is begun for it.
    if (isPasswordEntry(section.view(), entry.view())) {
        return;
    }
    const std::string_view oldValue = change.oldValue ? std::string_view(*change.oldValue) : "";
    const std::string_view newValue = change.newValue ? std::string_view(*change.newValue) : "";
    // A missing value stays a null pointer and becomes void in the event, while an empty one
    // becomes an empty string. The pointers refer to the two local views above, so they must not
    // be kept beyond this call.
    const std::string_view* before = change.oldValue ? &oldValue : nullptr;
    const std::string_view* after = change.newValue ? &newValue : nullptr;
    const PropertyChangeEvent named = makeEvent(section + String("/") + entry, before, after);
    // Begun even if no listener turns up below, so entries() counts this change and deliver asks
    // goOn before it.
    events.beginEntry();
    // Held while the groups are read, because findPropertyGroups answers bare pointers to
    // containers. That method locks cacheMutex_ again, so the mutex must let the thread that owns
    // it in twice. Listeners are only collected here; their methods are called later by deliver.
    vos::OGuard guard(cacheMutex_);
    const PropertyGroups groups = findPropertyGroups(section, entry);
    if (groups.section) {
        const PropertyChangeEvent event = makeEvent(section, before, after);
        for (const XInterfaceRef& element : groups.section->getElements()) {
            auto* listener = static_cast<XPropertyChangeListener*>(element.get());
            XEntryChangeListenerRef side = entrySide(listener);
            // Makes the same choice as impl_sendPropertyChangeEvent. The two must stay in step, or
            // a listener would be told of outside changes differently from writes made here.
            if (side.is()) {
                events.addEntryCall(std::move(side), named);
            } else {
                events.addPropertyCall(XPropertyChangeListenerRef(listener), event);
            }
        }
    }
    if (groups.entry) {
        for (const XInterfaceRef& element : groups.entry->getElements()) {
            events.addPropertyCall(
                XPropertyChangeListenerRef(static_cast<XPropertyChangeListener*>(element.get())),
                named);
        }
    }
    usr::OInterfaceContainerHelper* modify =
        modifyListeners_.getContainer(XModifyListener::getSmartUik());
    // Modify calls are added after the property calls, the order writeText and removeText keep as
    // well.
    if (modify && impl_isModified(section, entry)) {
        for (const XInterfaceRef& element : modify->getElements()) {
            events.addModifyCall(XModifyListenerRef(static_cast<XModifyListener*>(element.get())));
        }
    }
}

void ProfileCache::adoptFilePassword() {
    String stored;
    // The base class is named on purpose: the override would come back here through readText and
    // heldPassword without end.
    if (vos::OProfile::readValue(passwordSection, passwordEntry, stored)) {
        mailPassword_ = std::move(stored);
        secretInFile_ = true;
        // When the removal succeeds, flush clears both flags at the next successful save. When it
        // fails, nothing is pending and secretInFile_ stays set.
        secretRemovalPending_ = vos::OProfile::removeEntry(passwordSection, passwordEntry);
    }
}

std::string_view ProfileCache::heldPassword() {
    // Checked on each read, so a password that came into the file after opening is taken over
    // before the answer. The view points into mailPassword_ and must not be used after that is
    // assigned again.
    adoptFilePassword();
    return mailPassword_.view();
}

// Tells whether the lists need the password's names added: a password is held, a file is open, and
// the file has no password entry that its own list would already show. The base class's methods
// are called directly, because the getSectionEntries override calls this method.
bool ProfileCache::listsHeldPassword() {
    // A list query answers at least 1 exactly while a file is open.
    return !mailPassword_.IsEmpty() &&
           vos::OProfile::getSectionEntries(passwordSection, nullptr, 0) >= 1 &&
           !vos::OProfile::readString(passwordSection, passwordEntry, nullptr, 0, nullptr);
}

bool ProfileCache::forgetPassword() {
    const bool held = !mailPassword_.IsEmpty();
    mailPassword_ = String();
    // Done as a step of its own: written inside the || below, it would be skipped whenever a
    // password was held, and an entry in the file would stay.
    const bool inFile = vos::OProfile::removeEntry(passwordSection, passwordEntry);
    return held || inFile;
}

ProfileCache::PropertyGroups ProfileCache::findPropertyGroups(const String& section,
                                                              const String& entry) {
    // Section and entry are trimmed one by one, since trimming the joined name would leave blanks
    // next to the slash. " Mail " and " Host" are looked up as "Mail" and "Mail/Host".
    const String sectionKey = fileName(section);
    const String entryKey = sectionKey + String("/") + fileName(entry);
    vos::OGuard guard(cacheMutex_);
    return {propertyListeners_.getContainer(listenerKey(sectionKey)),
            propertyListeners_.getContainer(listenerKey(entryKey))};
}

void ProfileCache::sendPropertyEvents(const String& section, const String& entry,
                                      const std::string_view* oldValue,
                                      const std::string_view* newValue) {
    // The event keeps the names as the caller spelt them; trimming is for the lookup only. The
    // section's listeners are told before the entry's.
    const String fullName = section + String("/") + entry;
    const PropertyGroups groups = findPropertyGroups(section, entry);
    if (groups.section) {
        const PropertyChangeEvent named = makeEvent(fullName, oldValue, newValue);
        impl_sendPropertyChangeEvent(groups.section, makeEvent(section, oldValue, newValue),
                                     &named);
    }
    if (groups.entry) {
        impl_sendPropertyChangeEvent(groups.entry, makeEvent(fullName, oldValue, newValue));
    }
}

void ProfileCache::sendModifyEventIfWatched(std::string_view section, std::string_view entry) {
    if (impl_isModified(String(section), String(entry))) {
        impl_sendModifyEvent();
    }
}
