/// \file
/// rtl::OUString is the UTF-16 string that every interface of the component model carries.
/// It is a plain value type without a length limit and without locking of its own.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace rtl {

/// The UTF-16 string of the interfaces: any code units, no length limit. A plain value.
class OUString {
public:
    /// The empty string.
    OUString() = default;
    /// The code units of a 0-terminated text; null gives the empty string.
    OUString(const char16_t* text)
        : units_(text ? text : u"") {}
    /// length code units from text.
    OUString(const char16_t* text, std::size_t length)
        : units_(text, length) {}
    /// The code units of text.
    OUString(std::u16string text)
        : units_(std::move(text)) {}
    /// The code units of text.
    explicit OUString(std::u16string_view text)
        : units_(text) {}

    /// A string of the bytes of an ASCII text, each widened to one code unit; null gives "".
    [[nodiscard]] static OUString createFromAscii(const char* text);

    /// The number of code units.
    [[nodiscard]] std::size_t getLength() const { return units_.size(); }
    /// True for the empty string.
    [[nodiscard]] bool isEmpty() const { return units_.empty(); }
    /// The code units, always followed by a 0 unit.
    [[nodiscard]] const char16_t* getStr() const { return units_.c_str(); }
    /// The code units as a standard string.
    [[nodiscard]] const std::u16string& str() const { return units_; }
    /// The code units as a view, valid while the string is unchanged.
    [[nodiscard]] std::u16string_view view() const { return units_; }
    /// The code unit at index, which must be below getLength().
    [[nodiscard]] char16_t operator[](std::size_t index) const { return units_[index]; }

    /// Code-unit order: negative, 0 or positive.
    [[nodiscard]] int compareTo(const OUString& other) const {
        const int order = units_.compare(other.units_);
        return order < 0 ? -1 : (order > 0 ? 1 : 0);
    }

    /// Appends other.
    OUString& operator+=(const OUString& other) {
        units_ += other.units_;
        return *this;
    }
    friend OUString operator+(OUString left, const OUString& right) { return left += right; }
    friend bool operator==(const OUString& a, const OUString& b) { return a.units_ == b.units_; }
    friend auto operator<=>(const OUString& a, const OUString& b) { return a.units_ <=> b.units_; }

private:
    std::u16string units_;
};

inline OUString OUString::createFromAscii(const char* text) {
    std::u16string units;
    for (; text && *text; ++text) {
        units += static_cast<char16_t>(static_cast<unsigned char>(*text));
    }
    return OUString(std::move(units));
}

} // namespace rtl
