/// \file
/// UnreadLine is one line of a profile file that the profile keeps but does not read, as
/// XProfileCheck reports it: its number, why it is not read, and the names it concerns. A plain
/// value without locking.
#pragma once

#include <cstdint>
#include <string>

/// A line of a profile that takes no part in lookups.
struct UnreadLine {
    /// Why the line is not read.
    enum class Kind : std::uint8_t {
        malformedHeader,   ///< begins with "[" but is no valid header; the entries below it up
                           ///< to the next header belong to no section
        outsideSection,    ///< an entry below a malformed header, in no section
        beforeFirstHeader, ///< an entry before the first header
        noEquals,          ///< neither blank, comment, header nor entry: it has no "="
        unnamedEntry,      ///< an "=" with no name, or a name no entry may have, before it
        holdsNul,          ///< an entry line holding a NUL byte
        repeatedEntry,     ///< a later copy of an entry of its section, of which the first is read
    };

    std::uint64_t line = 0;     ///< the line's number, from 1
    Kind kind = Kind::noEquals; ///< why it is not read
    std::string section;        ///< repeatedEntry: the section, spelt as its first header spells it
    std::string entry;          ///< repeatedEntry: the entry, spelt as its first copy spells it
    std::uint64_t readLine = 0; ///< repeatedEntry: the line of the copy that is read
};
