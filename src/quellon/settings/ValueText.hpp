// quellon::ValueText converts between the text stored in a profile and the typed values of
// Settings: the forms it reads and the canonical form it writes for each type. Stateless and
// independent of the process's locale, so any thread may use it.
//
// Forms read (blanks are space and tab):
// - bool: true, 1, yes, on and false, 0, no, off, in any ASCII letter case, with blanks around.
// - integers: an optional sign ('+', or '-') and decimal digits, with blanks around; a number
//   the type cannot hold (a '-' for an unsigned type included, "-0" apart) is out of range.
// - double: the C locale's decimal or exponent form, "inf", "infinity" and "nan" in any letter
//   case, with an optional sign and blanks around; a number too large or too small for a double
//   is out of range.
// - std::vector<std::string>: elements separated by ';'; '\' followed by '\' or ';' stands for
//   that character, '\' before anything else (or at the end) is itself. A ';' at the very end
//   ends the list and adds no element, and the empty text is the empty list, so the list of one
//   empty element is ";".
// - A blank or empty text is invalid for bool, integers and double.
// Forms written: "true" and "false"; decimal integers; the shortest text that reads back as the
// same double ("inf", "-inf", "nan" for those); lists joined by ';' with '\' and ';' escaped and
// a final ';' when the last element is empty. Every value written reads back equal.
#pragma once

#include "quellon/settings/LookupFailure.hpp"
#include "quellon/settings/SettingsApi.hpp"

#include <concepts>
#include <limits>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace quellon {

/// The integer types that settings read and write: every standard integer type but bool and
/// the character types.
template <class T>
concept SettingInteger = std::integral<T> && !std::same_as<T, bool> && !std::same_as<T, char> &&
                         !std::same_as<T, wchar_t> && !std::same_as<T, char8_t> &&
                         !std::same_as<T, char16_t> && !std::same_as<T, char32_t>;

/// Conversions between stored texts and typed values.
class QUELLON_SETTINGS_API ValueText {
public:
    ValueText() = delete;

    /// Reads text as a boolean into value; LookupFailure::none on success, else invalid.
    [[nodiscard]] static LookupFailure parse(std::string_view text, bool& value);
    /// Reads text as a signed integer into value; none, invalid or outOfRange.
    [[nodiscard]] static LookupFailure parse(std::string_view text, long long& value);
    /// Reads text as an unsigned integer into value; none, invalid or outOfRange.
    [[nodiscard]] static LookupFailure parse(std::string_view text, unsigned long long& value);
    /// Reads text as a double into value; none, invalid or outOfRange.
    [[nodiscard]] static LookupFailure parse(std::string_view text, double& value);
    /// Reads text as a list into value; always none.
    [[nodiscard]] static LookupFailure parse(std::string_view text,
                                             std::vector<std::string>& value);
    /// Reads text as an integer of type T into value; none, invalid or outOfRange (also for a
    /// number that fits the widest type but not T). value is unchanged on failure.
    template <SettingInteger T>
    requires(!std::same_as<T, long long> && !std::same_as<T, unsigned long long>)
        [[nodiscard]] static LookupFailure parse(std::string_view text, T& value);

    /// "true" or "false".
    [[nodiscard]] static std::string format(bool value);
    /// The decimal text of value.
    [[nodiscard]] static std::string format(long long value);
    /// The decimal text of value.
    [[nodiscard]] static std::string format(unsigned long long value);
    /// The shortest text that reads back as value.
    [[nodiscard]] static std::string format(double value);
    /// The elements joined by ';', escaped.
    [[nodiscard]] static std::string format(const std::vector<std::string>& value);

    /// What parse accepts for a boolean, in words, for messages.
    [[nodiscard]] static const char* describeBool() {
        return "a boolean (true, yes, on, 1, false, no, off, 0)";
    }
    /// What parse accepts for a long long, in words, for messages.
    [[nodiscard]] static const char* describeInteger() { return "a signed 64-bit decimal integer"; }
};

template <SettingInteger T>
requires(!std::same_as<T, long long> &&
         !std::same_as<T, unsigned long long>) LookupFailure ValueText::parse(std::string_view text,
                                                                              T& value) {
    using Widest = std::conditional_t<std::is_signed_v<T>, long long, unsigned long long>;
    Widest wide = 0;
    const LookupFailure failure = parse(text, wide);
    if (failure != LookupFailure::none) {
        return failure;
    }
    if (wide < static_cast<Widest>(std::numeric_limits<T>::min()) ||
        wide > static_cast<Widest>(std::numeric_limits<T>::max())) {
        return LookupFailure::outOfRange;
    }
    value = static_cast<T>(wide);
    return LookupFailure::none;
}

} // namespace quellon
