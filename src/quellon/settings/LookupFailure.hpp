// quellon::LookupFailure says why a typed read found no value of its type.
#pragma once

namespace quellon {

/// Why a typed read has no value.
enum class LookupFailure {
    /// The text was read and converted: there is a value.
    none,
    /// The entry does not exist.
    missing,
    /// The text is not a value of the type (not a number, not a boolean spelling, blank).
    invalid,
    /// The text is a number that the type cannot hold.
    outOfRange
};

} // namespace quellon
