/*
 * Numbers are read by removing blanks and one sign, letting from_chars read the rest as a
 * magnitude, and putting the sign back within the type's range. Lists are read and written
 * character by character, with '\' as the escape. Numbers and booleans are assigned only on
 * success, so a value the caller set beforehand survives a failure; a list is cleared first.
 */
#include "quellon/settings/ValueText.hpp"

#include "quellon/runtime/CaseFold.hpp"
#include "quellon/runtime/ProfileName.hpp"

#include <array>
#include <charconv>
#include <system_error>

namespace quellon {

namespace {

/// Removes a leading sign from text; answers whether it was '-'.
bool takeSign(std::string_view& text) {
    // At most one sign goes: "-5" leaves "5", while "+-5" leaves "-5", which readAll() refuses.
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        const bool negative = text.front() == '-';
        text.remove_prefix(1);
        return negative;
    }
    return false;
}

/// Reads all of digits (no sign) with from_chars into value; none, invalid or outOfRange.
template <class T>
LookupFailure readAll(std::string_view digits, T& value) {
    // from_chars itself takes a '-' for a double, so without this test "--5" would read as 5.
    if (digits.empty() || digits.front() == '+' || digits.front() == '-') {
        return LookupFailure::invalid;
    }
    // from_chars stores what it could read before a character that does not fit: "12x" puts 12 in
    // value and fails the end test below. The parse() functions therefore pass a local magnitude.
    // Blanks are not skipped, so "- 5" is invalid.
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (error == std::errc::result_out_of_range) {
        return LookupFailure::outOfRange;
    }
    if (error != std::errc() || end != digits.data() + digits.size()) {
        return LookupFailure::invalid;
    }
    return LookupFailure::none;
}

/// Reads a number's text, blanks around it ignored, as its sign (negative) and its magnitude;
/// none, invalid or outOfRange (of the magnitude's type).
template <class T>
LookupFailure readSigned(std::string_view text, bool& negative, T& magnitude) {
    std::string_view digits = ProfileName::trim(text);
    negative = takeSign(digits);
    return readAll(digits, magnitude);
}

/// The text of a number by to_chars.
template <class T>
std::string formatted(T value) {
    // The longest texts are 20 characters for a 64-bit integer and 24 for a double, so to_chars
    // has room enough. It writes no terminating zero; result.ptr marks the end.
    std::array<char, 64> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    return std::string(buffer.data(), result.ptr);
}

} // namespace

LookupFailure ValueText::parse(std::string_view text, bool& value) {
    const std::string_view word = ProfileName::trim(text);
    // Whole words are compared: " YES " is true, but "y" matches nothing and leaves value as it
    // was.
    for (const std::string_view yes : {"true", "1", "yes", "on"}) {
        if (CaseFold::equal(word, yes)) {
            value = true;
            return LookupFailure::none;
        }
    }
    for (const std::string_view no : {"false", "0", "no", "off"}) {
        if (CaseFold::equal(word, no)) {
            value = false;
            return LookupFailure::none;
        }
    }
    return LookupFailure::invalid;
}

LookupFailure ValueText::parse(std::string_view text, long long& value) {
    bool negative = false;
    unsigned long long magnitude = 0;
    const LookupFailure failure = readSigned(text, negative, magnitude);
    if (failure != LookupFailure::none) {
        return failure;
    }
    constexpr auto largest = static_cast<unsigned long long>(std::numeric_limits<long long>::max());
    // The negative range reaches one further: "-9223372036854775808" passes, while the same digits
    // without the sign are outOfRange. The sum is unsigned, so adding 1 to the largest long long
    // does not overflow.
    if (magnitude > largest + (negative ? 1 : 0)) {
        return LookupFailure::outOfRange;
    }
    // Negating in unsigned arithmetic reaches the smallest value without overflow.
    value = negative ? static_cast<long long>(0ULL - magnitude) : static_cast<long long>(magnitude);
    return LookupFailure::none;
}

LookupFailure ValueText::parse(std::string_view text, unsigned long long& value) {
    bool negative = false;
    unsigned long long magnitude = 0;
    const LookupFailure failure = readSigned(text, negative, magnitude);
    if (failure != LookupFailure::none) {
        return failure;
    }
    // "-0" is accepted as 0; "-1" is a well-formed number that the type cannot hold, hence
    // outOfRange and not invalid.
    if (negative && magnitude != 0) {
        return LookupFailure::outOfRange;
    }
    value = magnitude;
    return LookupFailure::none;
}

LookupFailure ValueText::parse(std::string_view text, double& value) {
    bool negative = false;
    double magnitude = 0;
    const LookupFailure failure = readSigned(text, negative, magnitude);
    if (failure != LookupFailure::none) {
        return failure;
    }
    // The sign is applied to zero as well, so "-0" gives negative zero.
    value = negative ? -magnitude : magnitude;
    return LookupFailure::none;
}

LookupFailure ValueText::parse(std::string_view text, std::vector<std::string>& value) {
    // Unlike the other forms, a list is not trimmed: "a; b" gives "a" and " b".
    value.clear();
    if (text.empty()) {
        return LookupFailure::none;
    }
    std::string element;
    // A ';' that is the last character ends the list: no element follows it.
    bool separatorLast = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        separatorLast = false;
        // The index moves past the escaped character, so its ';' is not seen as a separator:
        // "a\;b" is the one element "a;b". In "a\b" the '\' is kept.
        if (c == '\\' && i + 1 < text.size() && (text[i + 1] == '\\' || text[i + 1] == ';')) {
            element += text[++i];
        } else if (c == ';') {
            value.push_back(std::move(element));
            // A moved-from string has an unspecified content, so it is emptied before the next
            // element.
            element.clear();
            separatorLast = true;
        } else {
            element += c;
        }
    }
    // "a;b" still has "b" pending here, while "a;" has nothing left to add. An escaped ';' at the
    // end does not count as a separator, so "a\;" adds "a;".
    if (!separatorLast) {
        value.push_back(std::move(element));
    }
    return LookupFailure::none;
}

std::string ValueText::format(bool value) {
    return value ? "true" : "false";
}

std::string ValueText::format(long long value) {
    return formatted(value);
}

std::string ValueText::format(unsigned long long value) {
    return formatted(value);
}

std::string ValueText::format(double value) {
    // 0.1 becomes "0.1" and 1e300 becomes "1e+300".
    return formatted(value);
}

std::string ValueText::format(const std::vector<std::string>& value) {
    std::string text;
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (i > 0) {
            text += ';';
        }
        // Both characters are escaped, or an element's own ';' would split it and its '\' could
        // swallow the separator after it.
        for (const char c : value[i]) {
            if (c == '\\' || c == ';') {
                text += '\\';
            }
            text += c;
        }
    }
    // parse() adds no element after a final ';', so an empty last element needs one more: "a" and
    // "" are joined as "a;" and become "a;;". Without it the empty element would be lost on
    // reading.
    if (!value.empty() && value.back().empty()) {
        text += ';';
    }
    return text;
}

} // namespace quellon
