/// \file
/// XRegistryKey is one key of a registry: its name and state, its typed value, its subkeys and
/// links. Implementations do their own locking.
#pragma once

#include "quellon/runtime/InterfaceReferences.hpp"
#include "quellon/runtime/OUString.hpp"
#include "quellon/runtime/RegistryKeyType.hpp"
#include "quellon/runtime/RegistryValueType.hpp"
#include "quellon/runtime/RuntimeApi.hpp"
#include "quellon/runtime/Sequence.hpp"
#include "quellon/runtime/Usr_XInterface.hpp"

#include <cstdint>

/// The identifier of XRegistryKey, for queryInterface and `Reference(source, USR_QUERY)`.
[[nodiscard]] inline Uik XRegistryKey_getSmartUik() {
    return Uik{416};
}
/// The type record of XRegistryKey, the same object for the whole process.
[[nodiscard]] QUELLON_RUNTIME_API const usr::Reflection* XRegistryKey_getReflection();

/// One key of a simple registry over a profile file: the root key (the whole profile), a section
/// key (one `[section]`) or an entry key (one `entry=value` line).
///
/// The tree is two levels deep: the root's children are the sections, a section's children are
/// its entries, and an entry has no children and carries one string value. A key is a view: it
/// holds names, never values, so every call asks the profile again, and a key of an entry that
/// was removed stays valid and finds the entry again once it is written anew. Keys are made only
/// by XSimpleRegistry::getRootKey and by a parent's createKey, openKey and openKeys; each call
/// makes a new, independent object. A key keeps its registry object alive until closeKey.
///
/// **Names.** A name given to openKey, createKey, deleteKey or getResolvedName is relative to
/// the key and split at every `/`: at the root `section`, `section/entry` and
/// `section/entry/value` (the value part, everything after the second `/`, is used by createKey
/// alone); at a section key `entry` and `entry/value`. There is no leading `/`, no escape, and
/// `.` and `..` mean nothing; an empty part (a name that begins with `/`, or an empty name) finds
/// nothing. Sections and entries match without regard to ASCII letter case; a key keeps the
/// spelling it was made with.
///
/// **Errors.** Every operation except getKeyName, isValid, closeKey, createLink, deleteLink and
/// an entry key's getLinkTarget first tests that the key is valid and raises
/// InvalidRegistryException (empty message, no context) when it is not: after closeKey, a key is
/// not valid for good. Typed getters raise InvalidValueException when the key holds no value of
/// that kind. Everything that merely finds nothing answers an empty reference, an empty string,
/// an empty sequence, false or no effect. While the registry is open read-only, or closed,
/// createKey answers an empty reference, deleteKey does nothing and setStringValue writes
/// nothing; none of them raises. After the registry is closed its keys stay valid but find
/// nothing; after it opens another file they work on that file.
///
/// **Threads.** Any thread may call any key. A registry and all its keys share one re-entrant
/// lock, taken around each single step (a test, a read, a write, a listing), so an operation is
/// not atomic as a whole: another thread may change an entry between a key's existence test and
/// its read. Change events are sent on the writing thread (XConfigManager).
class QUELLON_RUNTIME_API XRegistryKey : public Usr_XInterface {
public:
    /// The identifier of this interface (XRegistryKey_getSmartUik).
    [[nodiscard]] static Uik getSmartUik() { return XRegistryKey_getSmartUik(); }

    /// The key's own name: empty for the root, the section name for a section key, the entry
    /// name alone (without the section) for an entry key, each as the key was made with it.
    /// Never raises; a closed key answers the empty string.
    [[nodiscard]] virtual rtl::OUString getKeyName() = 0;
    /// True while the registry is open read-only or is closed: changes through any key are then
    /// refused without an error. Raises InvalidRegistryException on a key that is not valid.
    [[nodiscard]] virtual bool isReadOnly() = 0;
    /// Whether the key can be used: true from its making until closeKey. It does not tell whether
    /// the section or entry exists (see getValueType) or whether the registry is open. Never
    /// raises.
    [[nodiscard]] virtual bool isValid() = 0;
    /// Always RegistryKeyType::KEY, whatever name names: links are not supported.
    [[nodiscard]] virtual RegistryKeyType getKeyType(const rtl::OUString& name) = 0;
    /// RegistryValueType::STRING for an entry key whose entry exists now; NOT_DEFINED for a
    /// missing entry, the root and section keys. No other kind is ever reported.
    [[nodiscard]] virtual RegistryValueType getValueType() = 0;
    /// Raises InvalidValueException at every key: values are strings only.
    [[nodiscard]] virtual std::int32_t getLongValue() = 0;
    /// Accepts the value and stores nothing, without an error.
    virtual void setLongValue(std::int32_t value) = 0;
    /// Raises InvalidValueException at every key: values are strings only.
    [[nodiscard]] virtual Sequence<std::int32_t> getLongListValue() = 0;
    /// Accepts the value and stores nothing, without an error.
    virtual void setLongListValue(const Sequence<std::int32_t>& value) = 0;
    /// Raises InvalidValueException at every key: use getStringValue.
    [[nodiscard]] virtual rtl::OUString getAsciiValue() = 0;
    /// Accepts the value and stores nothing, without an error: use setStringValue.
    virtual void setAsciiValue(const rtl::OUString& value) = 0;
    /// Raises InvalidValueException at every key: values are strings only.
    [[nodiscard]] virtual Sequence<rtl::OUString> getAsciiListValue() = 0;
    /// Accepts the value and stores nothing, without an error.
    virtual void setAsciiListValue(const Sequence<rtl::OUString>& value) = 0;
    /// The entry's whole value, exactly as stored (variables unresolved; see
    /// XConfigManager::substituteVariables), with no length limit. Raises InvalidValueException
    /// when the entry does not exist and at root and section keys.
    [[nodiscard]] virtual rtl::OUString getStringValue() = 0;
    /// Writes the entry's value, creating the entry (and its section) when missing; the profile
    /// is saved at XConfigManager::flush or when it is closed. Listeners are told (see
    /// XConfigManager). Does nothing, without an error, while the registry is read-only or
    /// closed, and at root and section keys. Raises InvalidValueException when the file cannot
    /// hold the value (CR, LF or NUL in it, a file that would pass its size limit, a UTF-16 or
    /// UTF-32 file); the file is then unchanged.
    virtual void setStringValue(const rtl::OUString& value) = 0;
    /// Raises InvalidValueException at every key: values are single strings.
    [[nodiscard]] virtual Sequence<rtl::OUString> getStringListValue() = 0;
    /// Accepts the value and stores nothing, without an error.
    virtual void setStringListValue(const Sequence<rtl::OUString>& value) = 0;
    /// Raises InvalidValueException at every key: values are strings only.
    [[nodiscard]] virtual Sequence<std::int8_t> getBinaryValue() = 0;
    /// Accepts the value and stores nothing, without an error.
    virtual void setBinaryValue(const Sequence<std::int8_t>& value) = 0;
    /// A new key for the section or entry that keyName names, when it exists now; otherwise an
    /// empty reference. At the root `section` opens a section and `section/entry` an entry (a
    /// value part is ignored); at a section key `entry` opens an entry. An entry key answers an
    /// empty reference. Works the same on a read-only registry.
    [[nodiscard]] virtual XRegistryKeyRef openKey(const rtl::OUString& keyName) = 0;
    /// A new key for what keyName names, made when missing. At the root `section` gives a
    /// section key and writes nothing (the section comes into the file with its first entry);
    /// `section/entry` opens the entry or writes it with the empty value; `section/entry/value`
    /// also sets the entry's value to the value part (further `/` included). At a section key
    /// `entry` and `entry/value` do the same for an entry of that section. An empty reference
    /// when the registry is read-only or closed, when a part is empty, when the file refuses the
    /// name or value (the file is then unchanged), and at entry keys; none of these raises.
    virtual XRegistryKeyRef createKey(const rtl::OUString& keyName) = 0;
    /// Makes this key not valid for good and lets go of its registry; other keys are not
    /// affected. Harmless on a closed key. Never raises.
    virtual void closeKey() = 0;
    /// Removes what keyName names: at the root `section` removes every entry of the section and
    /// `section/entry` one entry (with every copy of it in the file); at a section key `entry`
    /// removes an entry. Nothing happens, without an error, when it does not exist, while the
    /// registry is read-only or closed, and at entry keys.
    virtual void deleteKey(const rtl::OUString& keyName) = 0;
    /// New keys for the children in the file's order: the sections at the root, the entries at a
    /// section key; an empty sequence at an entry key and for an empty or missing section. A child
    /// removed meanwhile by another thread gives a key that finds nothing, never an empty element.
    [[nodiscard]] virtual Sequence<XRegistryKeyRef> openKeys() = 0;
    /// The children's names in the file's order, spelt as the file spells them: the section names
    /// at the root, the entry names (without the section) at a section key; an empty sequence at
    /// an entry key and for an empty or missing section.
    [[nodiscard]] virtual Sequence<rtl::OUString> getKeyNames() = 0;
    /// Links are not supported: always false, nothing is made. Never raises.
    virtual bool createLink(const rtl::OUString& linkName, const rtl::OUString& linkTarget) = 0;
    /// Links are not supported: no effect. Never raises.
    virtual void deleteLink(const rtl::OUString& linkName) = 0;
    /// Links are not supported: always the empty string (an entry key answers even when closed).
    [[nodiscard]] virtual rtl::OUString getLinkTarget(const rtl::OUString& linkName) = 0;
    /// The full name, relative to the root, of the existing section or entry that keyName names:
    /// `section` or `section/entry`, the section as this key holds it or as the caller spelt it
    /// at the root, the entry as the caller spelt it, a value part dropped. The empty string
    /// when it does not exist, when a part is empty, and at entry keys.
    [[nodiscard]] virtual rtl::OUString getResolvedName(const rtl::OUString& keyName) = 0;
};
