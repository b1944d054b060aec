// INIManager is the simple registry over one profile file: it opens, closes and deletes the file
// through the ProfileCache it owns and hands out root keys from which sections and entries are
// reached. Its extension interfaces are XCheckedFlush, which tells whether saves reached the disk
// and why not, XEntryValues, which reads every copy of a repeated entry, XEntryText, which
// reads, writes and removes entries by name and answers what each change did, XProfileCheck,
// which finds the lines the profile does not read, and XSectionRename, which renames sections.
// Clients own it through counted references; ConfigManager derives from it. Its mutex, a counted
// lock shared with every key made from it, guards its state and every cache call.
#pragma once

#include "quellon/profile/ProfileCache.hpp"
#include "quellon/runtime/ComponentNames.hpp"
#include "quellon/runtime/EventObject.hpp"
#include "quellon/runtime/ImplementsService.hpp"
#include "quellon/runtime/InterfaceReferences.hpp"
#include "quellon/runtime/OMutex.hpp"
#include "quellon/runtime/OWeakObject.hpp"
#include "quellon/runtime/Reference.hpp"
#include "quellon/runtime/Sequence.hpp"
#include "quellon/runtime/String.hpp"
#include "quellon/runtime/XCheckedFlush.hpp"
#include "quellon/runtime/XEntryText.hpp"
#include "quellon/runtime/XEntryValues.hpp"
#include "quellon/runtime/XModifyListener.hpp"
#include "quellon/runtime/XMultiServiceFactory.hpp"
#include "quellon/runtime/XProfileCheck.hpp"
#include "quellon/runtime/XPropertyChangeListener.hpp"
#include "quellon/runtime/XSectionRename.hpp"
#include "quellon/runtime/XServiceInfo.hpp"
#include "quellon/runtime/XSimpleRegistry.hpp"

#include <memory>

// queryInterface answers XServiceInfo with the primary interface, XSimpleRegistry,
// XCheckedFlush, XEntryValues, XEntryText, XProfileCheck and XSectionRename with their bases, then
// asks the weak-object base.
class INIManager : public usr::ImplementsService<INIManager, usr::OWeakObject, XServiceInfo,
                                                 XSimpleRegistry, XCheckedFlush, XEntryValues,
                                                 XEntryText, XProfileCheck, XSectionRename> {
public:
    /// The service information; the class description "INIManager" has the weak-object base's
    /// as its superclass and adds XServiceInfo and XSimpleRegistry.
    struct ServiceTraits {
        static constexpr const char* implementationName = ComponentNames::iniManagerImplementation;
        static constexpr const char* serviceName = ComponentNames::iniManagerService;
        [[nodiscard]] static XIdlClassRef describe();
    };

    /// A closed registry; serviceManager (which may be empty) is kept for derived classes.
    explicit INIManager(const XMultiServiceFactoryRef& serviceManager);

    INIManager(const INIManager&) = delete;
    INIManager& operator=(const INIManager&) = delete;

    // XSimpleRegistry. Every operation but mergeKey holds the registry's mutex.
    /// The full path of the open file (a path, not a URL); "" while no file is open.
    rtl::OUString getURL() override;
    /// Opens the file at url (a host path; a relative one counts from the current directory),
    /// closing an open file first through the virtual close. readOnly opens it for reading
    /// only; create accepts a missing file, which is then made at once, empty. Raises
    /// InvalidRegistryException, leaving the registry closed, when the path is empty, the file
    /// is missing and create is false, or the profile cannot be opened.
    void open(const rtl::OUString& url, bool readOnly, bool create) override;
    /// Whether a file is open.
    bool isValid() override;
    /// Closes the open file, writing pending changes; nothing when no file is open.
    void close() override;
    /// Closes the open file through the virtual close, then deletes it. Raises
    /// InvalidRegistryException, leaving the registry closed, when the file cannot be deleted;
    /// nothing when no file is open.
    void destroy() override;
    /// A new root key when a file is open; otherwise empty.
    XRegistryKeyRef getRootKey() override;
    /// Whether the open file was opened read-only; true while no file is open.
    bool isReadOnly() override;
    /// Does nothing, whatever the arguments and the state.
    void mergeKey(const rtl::OUString& keyName, const rtl::OUString& url) override;

    // XCheckedFlush, each under the registry's mutex. A file that begins with a UTF-16 or UTF-32
    // byte-order mark opens for reading only whatever was asked (isReadOnly answers what was
    // asked): every change of it is refused (EILSEQ), and a key's write raises
    // InvalidValueException.
    [[nodiscard]] SaveResult flushChecked() override;
    [[nodiscard]] SaveResult lastFailure() override;
    [[nodiscard]] bool fileHoldsSecret() override;

    // XEntryValues, under the registry's mutex.
    Sequence<rtl::OUString> getEntryValues(const rtl::OUString& section,
                                           const rtl::OUString& entry) override;

    // XEntryText, each one acquisition of the registry's mutex and one call of the cache.
    bool readText(std::string_view section, std::string_view entry, String& text) override;
    EntryOutcome writeText(std::string_view section, std::string_view entry,
                           std::string_view value) override;
    EntryOutcome removeText(std::string_view section, std::string_view entry) override;
    bool hasSection(std::string_view section) override;
    String readSectionNames() override;
    String readEntryNames(std::string_view section) override;
    String readSectionNamesFrom(std::uint64_t& cursor, std::size_t limit) override;
    String readEntryNamesFrom(std::string_view section, std::uint64_t& cursor,
                              std::size_t limit) override;

    // XProfileCheck and XSectionRename, each one acquisition of the registry's mutex.
    std::vector<UnreadLine> findUnreadLines() override;
    EntryOutcome renameSection(std::string_view oldName, std::string_view newName,
                               bool merge) override;

protected:
    /// Closes the open file with this class's own close.
    ~INIManager() override;

    // Operations for derived classes; each holds the registry's mutex.
    /// Writes pending changes of the profile; the result is dropped, the open state not tested.
    void impl_flush();
    /// The service manager given to the constructor.
    [[nodiscard]] XMultiServiceFactoryRef impl_getFactoryReference();
    /// The closed state: path "", read-only, not open. The profile cache is left as it is.
    void impl_setDefaults();
    /// Whether a file is open.
    [[nodiscard]] bool impl_isOpen();
    /// The revision of the profile's model, which every change, open and close moves on
    /// (OProfile F8).
    [[nodiscard]] std::uint64_t impl_profileRevision();
    /// Reads the whole value of the entry as an entry key of the root key reads it, without the
    /// keys and their Unicode names; false, with value empty, when no file is open or the entry
    /// does not exist.
    [[nodiscard]] bool impl_readValue(const char* section, const char* entry, String& value);
    // Listener registration and the source of modify events, passed on to the profile cache.
    void impl_addPropertyChangeListener(const rtl::OUString& keyName,
                                        const XPropertyChangeListenerRef& listener);
    void impl_removePropertyChangeListener(const rtl::OUString& keyName,
                                           const XPropertyChangeListenerRef& listener);
    void impl_addModifyListener(const XModifyListenerRef& listener);
    void impl_removeModifyListener(const XModifyListenerRef& listener);
    void impl_setConfigManagerReference(Usr_XInterface* configManager);
    void impl_disposing(const EventObject& event);
    // Outside changes, passed on to the profile cache (see ProfileCache).
    void impl_reportOutsideChanges(bool report);
    void impl_takeInOutsideChanges(bool rewritten);
    [[nodiscard]] OutsideEvents impl_takeOutsideEvents();
    /// The registry's mutex, re-entrant, for a derived class that guards its own state with the
    /// same lock (one lock cannot be taken in two orders).
    [[nodiscard]] vos::OMutex& impl_getMutex() const { return *mutex_; }

private:
    /// The next part of a name list, read by list(cursor, names) (which answers the next
    /// cursor); the registry's mutex is held.
    template <class List>
    String readPart(std::uint64_t& cursor, List list);

    const std::shared_ptr<vos::OMutex> mutex_;
    const XMultiServiceFactoryRef serviceManager_;
    ProfileCache cache_;
    String path_;
    bool readOnly_ = true;
    bool open_ = false;
};
