/// \file
/// XConfigManager resolves configuration variables, writes pending changes and registers property
/// change listeners by key name.
/// Implementations do their own locking.
#pragma once

#include "quellon/runtime/InterfaceReferences.hpp"
#include "quellon/runtime/OUString.hpp"
#include "quellon/runtime/RuntimeApi.hpp"
#include "quellon/runtime/Usr_XInterface.hpp"
#include "quellon/runtime/XPropertyChangeListener.hpp"

/// The identifier of XConfigManager, for queryInterface and `Reference(source, USR_QUERY)`.
[[nodiscard]] inline Uik XConfigManager_getSmartUik() {
    return Uik{418};
}
/// The type record of XConfigManager, the same object for the whole process.
[[nodiscard]] QUELLON_RUNTIME_API const usr::Reflection* XConfigManager_getReflection();

/// The configuration manager's own interface, offered by the services ConfigManager and
/// SpecialConfigManager beside XSimpleRegistry, XModifyBroadcaster and XEventListener.
///
/// **Change events.** After a write through XRegistryKey::setStringValue or createKey that added
/// an entry or changed its text, and after a removal through deleteKey, the manager sends one
/// PropertyChangeEvent to each listener registered under the entry's section and then one to each
/// listener registered under `section/entry`: created (OldValue void, NewValue the text), changed
/// (both texts, which differ), removed (OldValue the text, NewValue void). A write that changes
/// nothing sends nothing. A change of `Directories/Bookmark-Dir`, `Directories/Work-Path` or
/// `Directories/Explorer` is then followed by a modify event (XModifyBroadcaster). Events are
/// sent on the writing thread, after the profile has been changed in memory; a listener may call
/// back into the manager and its keys. An exception of a listener ends the delivery and passes to
/// the writer. When the host's service manager is disposed, every listener receives disposing
/// with the manager as source and is dropped, and the profile is closed.
///
/// **Threads.** Any thread may call any operation; the manager's variables, its registry and its
/// keys share one re-entrant lock.
class QUELLON_RUNTIME_API XConfigManager : public Usr_XInterface {
public:
    /// The identifier of this interface (XConfigManager_getSmartUik).
    [[nodiscard]] static Uik getSmartUik() { return XConfigManager_getSmartUik(); }

    /// Registers listener for the changes of the entries that keyName covers: a section name
    /// (every entry of the section; the events name the section only) or `section/entry` (that
    /// entry; the events name both). Names match without regard to ASCII letter case and nothing
    /// else is done to them, so `/Directories`, `Directories/` or ` Directories` match nothing.
    /// Registering one listener twice registers it twice; an empty reference is ignored. A
    /// listener added during a delivery is not called in it. Never raises.
    virtual void addPropertyChangeListener(const rtl::OUString& keyName,
                                           const XPropertyChangeListenerRef& listener) = 0;
    /// Takes away one registration of listener under keyName (the same interface pointer); no
    /// effect when there is none. A listener removed during a delivery is not called after its
    /// removal. Never raises.
    virtual void removePropertyChangeListener(const rtl::OUString& keyName,
                                              const XPropertyChangeListenerRef& listener) = 0;
    /// text with its `$(name)` variables replaced; names match without regard to ASCII letter
    /// case. The variables: `$(inst)`, `$(prog)`, `$(user)` (the installation directory, the
    /// program directory holding the running executable, and the directory of the open profile,
    /// as host paths), `$(insturl)`, `$(progurl)`, `$(userurl)` (the same as file URLs), `$(path)`
    /// (the environment variable `path`), `$(lang)` (the profile's `User/Language` as a BCP 47
    /// tag), `$(langid)` (that identifier in decimal), `$(vlang)` (its English name in lower
    /// case), `$(syslangid)` (the system's language identifier), and `$(bmkdirurl)`,
    /// `$(workdirurl)`, `$(expldirurl)` (the entries `Directories/Bookmark-Dir`, `Work-Path` and
    /// `Explorer`, themselves resolved, as file URLs). Inserted values are resolved in turn, at
    /// most 8 levels deep; the text grows by at most 1 MiB, the first variable that would pass
    /// that and the text after it staying as they are. A variable that is unknown, unterminated,
    /// has no value (an entry or a language missing) or meets a bound stays unchanged, so a cycle
    /// of entries always ends. With no profile open, text comes back unchanged. Never raises for
    /// the text's sake.
    [[nodiscard]] virtual rtl::OUString substituteVariables(const rtl::OUString& text) = 0;
    /// Writes the pending changes of the open profile to its file atomically (a temporary file
    /// renamed over it). No effect with no profile open or nothing changed. A failed save is not
    /// reported here: XCheckedFlush::flushChecked answers whether it reached the disk and why not.
    virtual void flush() = 0;
};
