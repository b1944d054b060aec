/*
 * Searches, edits, compares and parses byte strings, leaving most of the work to std::string and
 * CaseFold. Positions past the end are handled before std::string could throw for them. The
 * editing methods change the string in place and return it, so calls can be chained.
 */
#include "quellon/runtime/String.hpp"

#include "quellon/runtime/CaseFold.hpp"

#include <algorithm>
#include <limits>

namespace {

/// Parses the leading decimal digits of text, saturating at limit.
std::uint64_t leadingNumber(std::string_view text, std::uint64_t limit) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) {
        ++i;
    }
    std::uint64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        // Clamping at every digit keeps the product far from 64-bit overflow for the 16-bit and
        // 32-bit limits used here. With limit 65535, "70000" reaches 7000, then 70000 is cut to
        // 65535, and further digits leave it there.
        value = std::min(limit, value * 10 + static_cast<std::uint64_t>(text[i] - '0'));
    }
    return value;
}

} // namespace

String String::CreateFromNumber(std::uint64_t number) {
    return String(std::to_string(number));
}

std::size_t String::Search(std::string_view text, std::size_t start) const {
    const auto at = bytes_.find(text, start);
    return at == std::string::npos ? NotFound : at;
}

std::size_t String::Search(char c, std::size_t start) const {
    const auto at = bytes_.find(c, start);
    return at == std::string::npos ? NotFound : at;
}

std::size_t String::SearchBackward(char c, std::size_t start) const {
    const auto at = bytes_.rfind(c, start == NotFound ? std::string::npos : start);
    return at == std::string::npos ? NotFound : at;
}

String String::Copy(std::size_t start, std::size_t count) const {
    // substr throws when start is greater than the size, so such a start gives the empty string
    // here.
    if (start >= bytes_.size()) {
        return String();
    }
    return String(bytes_.substr(start, count));
}

String& String::Erase(std::size_t index, std::size_t count) {
    if (index < bytes_.size()) {
        bytes_.erase(index, count);
    }
    return *this;
}

String& String::Replace(std::size_t index, std::size_t count, const String& value) {
    // The clamp turns an index past the end into an append: index 9 in a 5-byte text becomes 5,
    // where no bytes are left to replace.
    bytes_.replace(std::min(index, bytes_.size()), count, value.bytes_);
    return *this;
}

String& String::ToLower() {
    CaseFold::lowerInPlace(bytes_);
    return *this;
}

int String::Compare(std::string_view match) const {
    // Only the prefix is compared: "abcdef" against "abc" gives 0, while "ab" against "abc" gives
    // -1.
    const int order = std::string_view(bytes_).substr(0, match.size()).compare(match);
    return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

bool String::EqualsIgnoreCase(std::string_view other) const {
    return CaseFold::equal(bytes_, other);
}

std::uint16_t String::ToUInt16() const {
    return static_cast<std::uint16_t>(
        leadingNumber(bytes_, std::numeric_limits<std::uint16_t>::max()));
}

std::uint32_t String::ToUInt32() const {
    return static_cast<std::uint32_t>(
        leadingNumber(bytes_, std::numeric_limits<std::uint32_t>::max()));
}

String& String::operator+=(const String& other) {
    bytes_ += other.bytes_;
    return *this;
}

String& String::operator+=(std::string_view other) {
    bytes_ += other;
    return *this;
}

String& String::operator+=(char c) {
    bytes_ += c;
    return *this;
}
