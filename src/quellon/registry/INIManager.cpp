/*
 * Keeps a path, a read-only flag and an open flag beside the profile cache and changes them
 * together under one re-entrant mutex. open() sets them once the cache has opened the file;
 * close() and a failed open put them back to the closed state. Operations on entries, sections and
 * name lists test the open flag before they reach the cache, while listener and outside-change
 * calls are passed on in either state. Methods may call each other while holding the mutex, as
 * destroy() does with close().
 */
#include "quellon/registry/INIManager.hpp"

#include "quellon/platform/DirEntry.hpp"
#include "quellon/registry/NameList.hpp"
#include "quellon/registry/RootKey.hpp"
#include "quellon/runtime/InvalidRegistryException.hpp"
#include "quellon/runtime/OGuard.hpp"
#include "quellon/runtime/StandardClass.hpp"
#include "quellon/runtime/TextConversion.hpp"

#include <cerrno>
#include <vector>

namespace {

/// The answer for a profile failure.
SaveResult resultOf(const vos::ProfileFailure& failure) {
    // Error number 0 stands for no failure, so the default value passed by flushChecked() after a
    // good flush becomes a success with an empty path.
    if (failure.error == 0) {
        return SaveResult{true, 0, rtl::OUString()};
    }
    return SaveResult{false, failure.error, StringToOUString(String(failure.path.c_str()))};
}

/// The answer of a change while no file is open (the password too is then refused).
EntryOutcome noFile() {
    return EntryOutcome::refused(EBADF, EntryRule::noFile);
}

/// The full, absolute host path of url; empty when url names no path.
String fullPath(const rtl::OUString& url) {
    return DirEntry(OUStringToString(url)).GetFull(FSYS_STYLE_HOST);
}

} // namespace

// The mutex is a counted object of its own because a key still locks it after giving up its
// reference to the registry, which may have ended by then.
INIManager::INIManager(const XMultiServiceFactoryRef& serviceManager)
    : mutex_(std::make_shared<vos::OMutex>())
    , serviceManager_(serviceManager) {}

INIManager::~INIManager() {
    // A virtual call from a destructor does not reach a derived override, so a derived class whose
    // close() does more must do that work in its own destructor.
    INIManager::close();
}

XIdlClassRef INIManager::ServiceTraits::describe() {
    return usr::createStandardClass(
        rtl::OUString::createFromAscii("INIManager"), usr::OWeakObject::getStaticIdlClass(),
        {XServiceInfo_getReflection(), XSimpleRegistry_getReflection()});
}

rtl::OUString INIManager::getURL() {
    String path;
    {
        vos::OGuard guard(*mutex_);
        // Only the copy is made under the mutex; the conversion to Unicode works on the local path
        // after the lock is let go.
        path = path_;
    }
    return StringToOUString(path);
}

void INIManager::open(const rtl::OUString& url, bool readOnly, bool create) {
    // Held until the new state is complete, so no other thread finds the cache open while open_
    // still says closed, or a new file under the old path.
    vos::OGuard guard(*mutex_);
    const String path = fullPath(url);
    // An open file is closed before any failure, so that a registry that reports itself closed
    // never leaves its keys reading the previous file.
    if (impl_isOpen()) {
        close();
    }
    // The previous file is already closed here. Opening a missing file with create false therefore
    // does not bring the old one back: the caller gets the exception, and afterwards getURL() is
    // empty and isReadOnly() true.
    if (path.IsEmpty() || (!create && !DirEntry(path).Exists())) {
        impl_setDefaults();
        throw InvalidRegistryException();
    }
    const auto option =
        readOnly ? vos::OProfile::TOption_ReadOnly : vos::OProfile::TOption_ReadWrite;
    if (!cache_.open(path.GetBuffer(), option)) {
        impl_setDefaults();
        throw InvalidRegistryException();
    }
    // Set only after the cache has opened the file, so that the path and flags never describe a
    // file that failed to open.
    path_ = path;
    readOnly_ = readOnly;
    open_ = true;
}

bool INIManager::isValid() {
    return impl_isOpen();
}

void INIManager::close() {
    vos::OGuard guard(*mutex_);
    if (!open_) {
        return;
    }
    // The flag falls before the cache closes, so a call coming back on this thread during that
    // step would find the registry closed, and a nested close() would return at once.
    open_ = false;
    cache_.close();
    impl_setDefaults();
}

void INIManager::destroy() {
    vos::OGuard guard(*mutex_);
    if (!impl_isOpen()) {
        return;
    }
    // close() empties path_, so the path is copied first. The file is deleted after closing
    // because closing writes pending changes, which could otherwise put the file back.
    const String path = path_;
    close();
    if (DirEntry(path).Kill() != 0) {
        impl_setDefaults();
        throw InvalidRegistryException();
    }
}

std::uint64_t INIManager::impl_profileRevision() {
    vos::OGuard guard(*mutex_);
    return cache_.revision();
}

bool INIManager::impl_readValue(const char* section, const char* entry, String& value) {
    vos::OGuard guard(*mutex_);
    // Emptied before the test, because a closed registry skips the cache call and would leave the
    // caller's old text in value.
    value = String();
    return open_ && cache_.readValue(section, entry, value);
}

XRegistryKeyRef INIManager::getRootKey() {
    vos::OGuard guard(*mutex_);
    if (!open_) {
        return XRegistryKeyRef();
    }
    // The key gets a counted reference to the registry and a plain pointer to its cache. The
    // reference keeps the pointer good, and since the cache is a member, the pointer stays the
    // same over close() and a later open().
    return RootKey::impl_create(mutex_, XSimpleRegistryRef(static_cast<XSimpleRegistry*>(this)),
                                &cache_);
}

bool INIManager::isReadOnly() {
    vos::OGuard guard(*mutex_);
    return readOnly_;
}

void INIManager::mergeKey(const rtl::OUString&, const rtl::OUString&) {}

SaveResult INIManager::flushChecked() {
    vos::OGuard guard(*mutex_);
    if (!open_) {
        return SaveResult{false, EBADF, rtl::OUString()};
    }
    // The failure is fetched in the same hold as the flush, so another thread's flush cannot put
    // its own result in between.
    return cache_.flush() ? resultOf({}) : resultOf(cache_.lastFailure());
}

SaveResult INIManager::lastFailure() {
    vos::OGuard guard(*mutex_);
    // Unlike flushChecked(), this does not test open_: after close(), which returns nothing, it
    // still answers what the cache holds and not EBADF.
    return resultOf(cache_.lastFailure());
}

bool INIManager::fileHoldsSecret() {
    vos::OGuard guard(*mutex_);
    return open_ && cache_.fileHoldsSecret();
}

Sequence<rtl::OUString> INIManager::getEntryValues(const rtl::OUString& section,
                                                   const rtl::OUString& entry) {
    std::vector<String> values;
    {
        vos::OGuard guard(*mutex_);
        if (open_) {
            // The result can be dropped because the vector tells enough: when no file is open or
            // nothing is found, it stays empty and the caller gets a sequence of length 0.
            static_cast<void>(cache_.readAllValues(OUStringToString(section).GetBuffer(),
                                                   OUStringToString(entry).GetBuffer(), values));
        }
    }
    // The values are copies, so they are converted after the mutex is let go.
    Sequence<rtl::OUString> result(OUString_getReflection(), values.size());
    for (std::size_t index = 0; index < values.size(); ++index) {
        result[index] = StringToOUString(values[index]);
    }
    return result;
}

bool INIManager::readText(std::string_view section, std::string_view entry, String& text) {
    text = String();
    vos::OGuard guard(*mutex_);
    return open_ && cache_.readText(section, entry, text);
}

EntryOutcome INIManager::writeText(std::string_view section, std::string_view entry,
                                   std::string_view value) {
    vos::OGuard guard(*mutex_);
    // The test and the change share one hold, so the file cannot be closed between them; the same
    // goes for removeText() and renameSection().
    return open_ ? cache_.writeText(section, entry, value) : noFile();
}

EntryOutcome INIManager::removeText(std::string_view section, std::string_view entry) {
    vos::OGuard guard(*mutex_);
    return open_ ? cache_.removeText(section, entry) : noFile();
}

bool INIManager::hasSection(std::string_view section) {
    // No section name holds NUL: a name cut at one must not find another section.
    if (section.find('\0') != std::string_view::npos) {
        // For example, "A", NUL, "B" would reach the cache as "A" through GetBuffer() and could
        // answer true for section A.
        return false;
    }
    vos::OGuard guard(*mutex_);
    return open_ && cache_.hasSection(String(section).GetBuffer());
}

String INIManager::readSectionNames() {
    vos::OGuard guard(*mutex_);
    return open_ ? NameList::sections(cache_, *mutex_).release() : String();
}

String INIManager::readEntryNames(std::string_view section) {
    vos::OGuard guard(*mutex_);
    return open_ ? NameList::entries(cache_, *mutex_, String(section)).release() : String();
}

std::vector<UnreadLine> INIManager::findUnreadLines() {
    vos::OGuard guard(*mutex_);
    return open_ ? cache_.findUnreadLines() : std::vector<UnreadLine>();
}

EntryOutcome INIManager::renameSection(std::string_view oldName, std::string_view newName,
                                       bool merge) {
    vos::OGuard guard(*mutex_);
    return open_ ? cache_.renameSection(oldName, newName, merge) : noFile();
}

String INIManager::readSectionNamesFrom(std::uint64_t& cursor, std::size_t limit) {
    vos::OGuard guard(*mutex_);
    // The mutex stays held over all the cache calls that make up one part, but it is free between
    // two parts, so the profile can change while a caller walks the list.
    return readPart(cursor, [&](std::uint64_t from, std::string& names) {
        return cache_.listSections(from, limit, names);
    });
}

String INIManager::readEntryNamesFrom(std::string_view section, std::uint64_t& cursor,
                                      std::size_t limit) {
    vos::OGuard guard(*mutex_);
    // Made once, outside the lambda, because readPart() may run the lambda several times and each
    // run hands out this string's buffer.
    const String name(section);
    return readPart(cursor, [&](std::uint64_t from, std::string& names) {
        return cache_.listSectionEntries(name.GetBuffer(), from, limit, names);
    });
}

template <class List>
String INIManager::readPart(std::uint64_t& cursor, List list) {
    // A part may hold no name (the held password's part is its own): the next one is read then.
    std::string names;
    // If the list at cursor 5 gives no name and answers 9, it is asked again from 9; a name found
    // there ends the loop. An empty text thus comes back only together with ListEnd, never for a
    // gap in the middle.
    while (open_ && names.empty() && cursor != vos::OProfile::ListEnd) {
        cursor = list(cursor, names);
    }
    // Ends the walk on a closed registry; a caller looping until ListEnd would otherwise get empty
    // texts with an unmoved cursor for ever.
    if (!open_) {
        cursor = vos::OProfile::ListEnd;
    }
    return String(std::move(names));
}

void INIManager::impl_flush() {
    vos::OGuard guard(*mutex_);
    // A derived class that needs the cause of a failed write can ask lastFailure() afterwards.
    static_cast<void>(cache_.flush());
}

XMultiServiceFactoryRef INIManager::impl_getFactoryReference() {
    vos::OGuard guard(*mutex_);
    return serviceManager_;
}

// Takes the mutex although the callers in this class hold it already, because derived classes may
// call it without the lock.
void INIManager::impl_setDefaults() {
    vos::OGuard guard(*mutex_);
    path_ = String();
    readOnly_ = true;
    open_ = false;
}

bool INIManager::impl_isOpen() {
    vos::OGuard guard(*mutex_);
    return open_;
}

void INIManager::impl_addPropertyChangeListener(const rtl::OUString& keyName,
                                                const XPropertyChangeListenerRef& listener) {
    // The open state is not tested, so a listener can be handed over before the first file is
    // opened; this class keeps no list of its own.
    vos::OGuard guard(*mutex_);
    cache_.impl_addPropertyChangeListener(keyName, listener);
}

void INIManager::impl_removePropertyChangeListener(const rtl::OUString& keyName,
                                                   const XPropertyChangeListenerRef& listener) {
    vos::OGuard guard(*mutex_);
    cache_.impl_removePropertyChangeListener(keyName, listener);
}

void INIManager::impl_addModifyListener(const XModifyListenerRef& listener) {
    vos::OGuard guard(*mutex_);
    cache_.impl_addModifyListener(listener);
}

void INIManager::impl_removeModifyListener(const XModifyListenerRef& listener) {
    vos::OGuard guard(*mutex_);
    cache_.impl_removeModifyListener(listener);
}

void INIManager::impl_setConfigManagerReference(Usr_XInterface* configManager) {
    vos::OGuard guard(*mutex_);
    // This class takes no reference of its own on the pointer it passes on.
    cache_.impl_setConfigManagerReference(configManager);
}

void INIManager::impl_disposing(const EventObject& event) {
    vos::OGuard guard(*mutex_);
    cache_.impl_disposing(event);
}

void INIManager::impl_reportOutsideChanges(bool report) {
    vos::OGuard guard(*mutex_);
    cache_.impl_reportOutsideChanges(report);
}

void INIManager::impl_takeInOutsideChanges(bool rewritten) {
    vos::OGuard guard(*mutex_);
    cache_.impl_takeInOutsideChanges(rewritten);
}

// Taking in changes and fetching events are separate holds of the mutex. A derived class that
// needs them as one step must hold impl_getMutex() across both.
OutsideEvents INIManager::impl_takeOutsideEvents() {
    vos::OGuard guard(*mutex_);
    return cache_.impl_takeOutsideEvents();
}
