/// \file
/// XEntryText is the extension interface of the registries over a profile file (found with
/// queryInterface on an INIManager or a configuration manager) through which hosts read, write
/// and remove entries by section and entry name as the file's own 8-bit text: one call, one
/// lock, no key object and no UTF-16 copy, and every write and removal answers what it did and,
/// when refused, why. Writes and removals keep every rule of the registry's keys: the mail
/// password stays in memory, and the same change events and modify events follow. Implementations
/// do their own locking.
#pragma once

#include "quellon/runtime/EntryOutcome.hpp"
#include "quellon/runtime/Reference.hpp"
#include "quellon/runtime/RuntimeApi.hpp"
#include "quellon/runtime/String.hpp"
#include "quellon/runtime/Usr_XInterface.hpp"

#include <cstddef>
#include <cstdint>
#include <string_view>

/// The identifier of XEntryText, for queryInterface and `Reference(source, USR_QUERY)`.
[[nodiscard]] inline Uik XEntryText_getSmartUik() {
    return Uik{1006};
}
/// The reflection record of XEntryText, for class descriptions.
[[nodiscard]] QUELLON_RUNTIME_API const usr::Reflection* XEntryText_getReflection();

/// Reads, writes and removes entries by name. Names are matched as the file matches them (blanks
/// around them trimmed, ASCII letter case ignored) and take no key path, so a section or entry
/// whose name holds "/" is reached too. Thread-safe: each call takes the registry's mutex once;
/// change listeners run on the calling thread with it held, as for a key's write.
class QUELLON_RUNTIME_API XEntryText : public Usr_XInterface {
public:
    /// The identifier of this interface.
    [[nodiscard]] static Uik getSmartUik() { return XEntryText_getSmartUik(); }

    /// The value that the registry's entry key reads, as the profile holds its bytes, in text;
    /// false, with text empty, when the entry, its section or the open profile is missing. The
    /// mail password reads as the key reads it.
    [[nodiscard]] virtual bool readText(std::string_view section, std::string_view entry,
                                        String& text) = 0;
    /// Writes value to the entry, adding the section and the entry when missing: done, unchanged
    /// when it already held value, or refused (EntryRule says which rule: a name or value no line
    /// can hold, EINVAL; the size bound, EFBIG; read-only, EBADF; a UTF-16 or UTF-32 file,
    /// EILSEQ; no file open, EBADF). The mail password goes into memory only.
    [[nodiscard]] virtual EntryOutcome writeText(std::string_view section, std::string_view entry,
                                                 std::string_view value) = 0;
    /// Removes the entry (every copy a hand-written file repeats): done, unchanged when there was
    /// none, or refused (read-only, a UTF-16 or UTF-32 file, no file open).
    [[nodiscard]] virtual EntryOutcome removeText(std::string_view section,
                                                  std::string_view entry) = 0;
    /// True when the open profile has the section, as the root key's openKey() finds it.
    [[nodiscard]] virtual bool hasSection(std::string_view section) = 0;
    /// The names that the root key's getKeyNames() answers, in its order, as 8-bit text, each
    /// followed by a NUL byte; empty when the profile has none or is not open.
    [[nodiscard]] virtual String readSectionNames() = 0;
    /// The names that the section key's getKeyNames() answers, in the same form; empty when
    /// the section or the open profile is missing.
    [[nodiscard]] virtual String readEntryNames(std::string_view section) = 0;
    /// A part of the names that readSectionNames() answers, in the same form, so that a long
    /// list is never held whole: the whole names from cursor on (0 at first), about limit bytes
    /// (at least one name), and cursor moved on past them; empty once no name is left. A change
    /// of the profile between two calls may skip or repeat a name.
    [[nodiscard]] virtual String readSectionNamesFrom(std::uint64_t& cursor, std::size_t limit) = 0;
    /// The same for the names that readEntryNames(section) answers.
    [[nodiscard]] virtual String readEntryNamesFrom(std::string_view section, std::uint64_t& cursor,
                                                    std::size_t limit) = 0;
};

/// A counted reference to a XEntryText.
using XEntryTextRef = Reference<XEntryText>;
