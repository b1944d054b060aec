/// \file
/// XEntryValues is an extension of the simple registry for tools that show a hand-written file as
/// it stands: it reads every copy of an entry that the file repeats, where the registry's keys read
/// only the first (single values, names and listings as 8-bit text are XEntryText's). Found with
/// queryInterface on a registry; implementations do their own locking.
#pragma once

#include "quellon/runtime/OUString.hpp"
#include "quellon/runtime/RuntimeApi.hpp"
#include "quellon/runtime/Sequence.hpp"
#include "quellon/runtime/Usr_XInterface.hpp"

/// The identifier of XEntryValues, for queryInterface and `Reference(source, USR_QUERY)`.
[[nodiscard]] inline Uik XEntryValues_getSmartUik() {
    return Uik{1003};
}
/// The reflection record of XEntryValues, for class descriptions.
[[nodiscard]] QUELLON_RUNTIME_API const usr::Reflection* XEntryValues_getReflection();

/// The extension interface of the registries over a profile file (found with queryInterface on an
/// INIManager or a configuration manager) that reads every copy of a repeated entry. Thread-safe:
/// each call takes the registry's mutex.
class QUELLON_RUNTIME_API XEntryValues : public Usr_XInterface {
public:
    /// The identifier of this interface.
    [[nodiscard]] static Uik getSmartUik() { return XEntryValues_getSmartUik(); }

    /// Every value of the entry of the section (names as the file matches them: blanks around
    /// them trimmed, ASCII letter case ignored), in file order; the first is the one the
    /// registry's entry key reads. Empty when the entry, its section or the open profile is
    /// missing. Takes no key path, so a section or entry whose name holds "/" is reached too.
    [[nodiscard]] virtual Sequence<rtl::OUString> getEntryValues(const rtl::OUString& section,
                                                                 const rtl::OUString& entry) = 0;
};
