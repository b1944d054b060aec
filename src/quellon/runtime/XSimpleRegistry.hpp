/// \file
/// XSimpleRegistry is a registry of keys stored at one location (a URL or path).
/// Implementations do their own locking.
#pragma once

#include "quellon/runtime/InterfaceReferences.hpp"
#include "quellon/runtime/OUString.hpp"
#include "quellon/runtime/RuntimeApi.hpp"
#include "quellon/runtime/Usr_XInterface.hpp"

/// The identifier of XSimpleRegistry, for queryInterface and `Reference(source, USR_QUERY)`.
[[nodiscard]] inline Uik XSimpleRegistry_getSmartUik() {
    return Uik{417};
}
/// The type record of XSimpleRegistry, the same object for the whole process.
[[nodiscard]] QUELLON_RUNTIME_API const usr::Reflection* XSimpleRegistry_getReflection();

/// A registry over one profile file: open the file, then reach its sections and entries through
/// the root key (XRegistryKey). The services INIManager, ConfigManager and SpecialConfigManager
/// offer it.
///
/// The registry is closed or open. Closed (at first, after close, destroy and every failed open):
/// isValid false, isReadOnly true, getURL empty, getRootKey an empty reference. Changes made
/// through the keys are kept in memory and written to the file atomically by
/// XConfigManager::flush, at close, and when the registry ends; a file opened read-only is never
/// written. The entry `INet/MailPassword` (in any spelling the file matches) is kept in memory
/// only and never written to the file.
///
/// **Errors.** open and destroy raise InvalidRegistryException (empty message, no context), after
/// the registry has become closed. Every other operation never fails.
///
/// **Threads.** Any thread may call any operation. One re-entrant lock per registry, shared with
/// all its keys, serialises every access to the file; open and destroy hold it for their whole
/// run, so no other thread sees a half-opened registry.
class QUELLON_RUNTIME_API XSimpleRegistry : public Usr_XInterface {
public:
    /// The identifier of this interface (XSimpleRegistry_getSmartUik).
    [[nodiscard]] static Uik getSmartUik() { return XSimpleRegistry_getSmartUik(); }

    /// The absolute file-system path of the open file (a path, not a URL, whatever open was given);
    /// the empty string while closed.
    [[nodiscard]] virtual rtl::OUString getURL() = 0;
    /// Opens the profile at url, a file-system path (a relative one counts from the current
    /// directory). A file that is open is closed first, also when this open then fails. With
    /// create and readOnly false, a missing file is made at once, empty. Raises
    /// InvalidRegistryException, leaving the registry closed, when url names no path, when the
    /// file is missing and create is false, or when the file cannot be opened (no such folder, no
    /// permission, larger than 4 GiB - 1 bytes). A UTF-16 or UTF-32 file opens, for reading only.
    virtual void open(const rtl::OUString& url, bool readOnly, bool create) = 0;
    /// True while a file is open.
    [[nodiscard]] virtual bool isValid() = 0;
    /// Writes pending changes (a failed save is not reported here; see XCheckedFlush) and closes
    /// the file. The keys stay valid but find nothing until a file is opened again. No effect
    /// while closed. SpecialConfigManager ignores it.
    virtual void close() = 0;
    /// Closes the file and deletes it. No effect while closed. Raises InvalidRegistryException
    /// when the file cannot be deleted; the registry is closed either way. SpecialConfigManager
    /// ignores it.
    virtual void destroy() = 0;
    /// A new root key of the open file; an empty reference while closed.
    [[nodiscard]] virtual XRegistryKeyRef getRootKey() = 0;
    /// True while the open file was opened read-only, and while the registry is closed.
    [[nodiscard]] virtual bool isReadOnly() = 0;
    /// Merging registries is not supported: no effect whatever the arguments and the state, and
    /// no error. A caller cannot tell from it that nothing was merged.
    virtual void mergeKey(const rtl::OUString& keyName, const rtl::OUString& url) = 0;
};
