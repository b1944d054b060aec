/// \file
/// EntryOutcome is the answer of a write or a removal by section and entry name (XEntryText):
/// done, unchanged, or refused with an errno-style cause and the rule of the file that refused
/// it. The profile records the same pair for its latest refusal, so that a host phrases the cause
/// without knowing the rules. A plain value without locking.
#pragma once

#include <cstdint>

/// The rule that refused a change of a profile.
enum class EntryRule : std::uint8_t {
    none,         ///< nothing was refused
    sectionName,  ///< the section name is empty or holds "]", CR, LF or NUL (EINVAL)
    entryName,    ///< the entry name is empty, holds "=", CR, LF or NUL, or begins with "[", ";"
                  ///< or "#" (EINVAL)
    value,        ///< the value holds CR, LF or NUL (EINVAL)
    sizeBound,    ///< the file would pass the largest size a profile may have (EFBIG)
    readOnly,     ///< the profile was opened for reading only (EBADF)
    wideEncoding, ///< the file is UTF-16 or UTF-32 encoded and is never changed (EILSEQ)
    noFile,       ///< no file is open (EBADF)
};

/// What a write or removal did.
struct EntryOutcome {
    /// Done: the profile changed. Unchanged: the entry already held the value, or there was no
    /// entry to remove. Refused: nothing changed, for the cause in error and rule.
    enum class Kind : std::uint8_t { done, unchanged, refused };

    Kind kind = Kind::unchanged;      ///< what the change did
    std::int32_t error = 0;           ///< 0 unless refused; then an errno value
    EntryRule rule = EntryRule::none; ///< none unless refused

    /// The outcome of a change that took place.
    [[nodiscard]] static constexpr EntryOutcome done() { return {Kind::done, 0, EntryRule::none}; }
    /// The outcome of a change that had nothing to do.
    [[nodiscard]] static constexpr EntryOutcome unchanged() {
        return {Kind::unchanged, 0, EntryRule::none};
    }
    /// The outcome of a change that rule refused with error.
    [[nodiscard]] static constexpr EntryOutcome refused(std::int32_t error, EntryRule rule) {
        return {Kind::refused, error, rule};
    }
    /// True unless refused: the profile holds what was asked.
    [[nodiscard]] constexpr bool accepted() const { return kind != Kind::refused; }

    friend constexpr bool operator==(const EntryOutcome&, const EntryOutcome&) = default;
};
