/// \file
/// String is the 8-bit byte string used inside the system: profile text, names, values and paths.
/// It holds any bytes (NUL included) without a length limit and is a plain value type with no
/// locking of its own; searches that find nothing answer String::NotFound.
#pragma once

#include "quellon/runtime/RuntimeApi.hpp"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

/// The 8-bit byte string of the system's internals: any bytes, no length limit. A plain value.
class QUELLON_RUNTIME_API String {
public:
    /// The answer of every search that finds nothing, and the "to the end" count.
    static constexpr std::size_t NotFound = static_cast<std::size_t>(-1);

    /// The empty string.
    String() = default;
    /// The bytes of a NUL-terminated text; null gives the empty string.
    String(const char* text)
        : bytes_(text ? text : "") {}
    /// length bytes from text, NUL bytes included.
    String(const char* text, std::size_t length)
        : bytes_(text, length) {}
    /// The bytes of text.
    String(std::string text)
        : bytes_(std::move(text)) {}
    /// The bytes of text.
    explicit String(std::string_view text)
        : bytes_(text) {}

    /// The decimal text of a number.
    [[nodiscard]] static String CreateFromNumber(std::uint64_t number);

    /// The number of bytes.
    [[nodiscard]] std::size_t Len() const { return bytes_.size(); }
    /// True for the empty string.
    [[nodiscard]] bool IsEmpty() const { return bytes_.empty(); }
    /// The bytes, always followed by a NUL byte.
    [[nodiscard]] const char* GetBuffer() const { return bytes_.c_str(); }
    /// The bytes as a standard string.
    [[nodiscard]] const std::string& str() const& { return bytes_; }
    /// The bytes moved out into a standard string, for a string about to end.
    [[nodiscard]] std::string str() && { return std::move(bytes_); }
    /// The bytes as a view, valid while the string is unchanged.
    [[nodiscard]] std::string_view view() const { return bytes_; }
    /// The byte at index, which must be below Len().
    [[nodiscard]] char operator[](std::size_t index) const { return bytes_[index]; }

    /// Index of the first occurrence of text at or after start, or NotFound.
    [[nodiscard]] std::size_t Search(std::string_view text, std::size_t start = 0) const;
    /// Index of the first occurrence of c at or after start, or NotFound.
    [[nodiscard]] std::size_t Search(char c, std::size_t start = 0) const;
    /// Index of the last occurrence of c at or before start (NotFound: from the end), or NotFound.
    [[nodiscard]] std::size_t SearchBackward(char c, std::size_t start = NotFound) const;

    /// Up to count bytes from start; fewer at the end of the text, none when start is past it.
    [[nodiscard]] String Copy(std::size_t start, std::size_t count = NotFound) const;
    /// Removes up to count bytes from index; nothing when index is past the end.
    String& Erase(std::size_t index = 0, std::size_t count = NotFound);
    /// Replaces up to count bytes from index by value; appends when index is at or past the end.
    String& Replace(std::size_t index, std::size_t count, const String& value);
    /// Lower-cases the ASCII letters in place; other bytes stay as they are.
    String& ToLower();

    /// 0 when the first match.size() bytes equal match; otherwise the sign of the first
    /// difference, a text shorter than match comparing as less.
    [[nodiscard]] int Compare(std::string_view match) const;
    /// Whole-text equality ignoring ASCII letter case.
    [[nodiscard]] bool EqualsIgnoreCase(std::string_view other) const;

    /// The decimal number that the text begins with (leading blanks skipped), saturated at the
    /// largest value of the type; 0 when the text does not begin with a digit.
    [[nodiscard]] std::uint16_t ToUInt16() const;
    /// As ToUInt16, for 32 bits.
    [[nodiscard]] std::uint32_t ToUInt32() const;

    /// Appends the bytes of other.
    String& operator+=(const String& other);
    /// Appends the bytes of other.
    String& operator+=(std::string_view other);
    /// Appends one byte.
    String& operator+=(char c);

    friend String operator+(String left, const String& right) { return left += right; }
    friend bool operator==(const String& a, const String& b) { return a.bytes_ == b.bytes_; }
    friend auto operator<=>(const String& a, const String& b) { return a.bytes_ <=> b.bytes_; }

private:
    std::string bytes_;
};
