// rtl::OUString is the UTF-16 string that every interface of the component model carries.
// It is a plain value type without a length limit and without locking of its own.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace rtl {

class OUString {
public:
    OUString() = default;
    OUString(const char16_t* text)
        : units_(text ? text : u"") {}
    OUString(const char16_t* text, std::size_t length)
        : units_(text, length) {}
    OUString(std::u16string text)
        : units_(std::move(text)) {}
    explicit OUString(std::u16string_view text)
        : units_(text) {}

    /// A string of the bytes of an ASCII text, each widened to one code unit; null gives "".
    [[nodiscard]] static OUString createFromAscii(const char* text);

    [[nodiscard]] std::size_t getLength() const { return units_.size(); }
    [[nodiscard]] bool isEmpty() const { return units_.empty(); }
    /// The code units, always followed by a 0 unit.
    [[nodiscard]] const char16_t* getStr() const { return units_.c_str(); }
    [[nodiscard]] const std::u16string& str() const { return units_; }
    [[nodiscard]] std::u16string_view view() const { return units_; }
    [[nodiscard]] char16_t operator[](std::size_t index) const { return units_[index]; }

    /// Code-unit order: negative, 0 or positive.
    [[nodiscard]] int compareTo(const OUString& other) const {
        const int order = units_.compare(other.units_);
        return order < 0 ? -1 : (order > 0 ? 1 : 0);
    }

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
