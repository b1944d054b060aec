#include "quellon/profile/detail/SiblingName.hpp"

#include <climits>
#include <cstdint>
#include <unistd.h>

namespace vos {

namespace {

/// "~" and the 16 hexadecimal digits of the hash.
constexpr std::size_t hashLength = 17;

/// The 64-bit FNV-1a hash of text: the same in every process and build.
std::uint64_t hashOf(std::string_view text) {
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    for (const char c : text) {
        hash = (hash ^ static_cast<unsigned char>(c)) * 0x100000001b3ULL;
    }
    return hash;
}

/// "~" and the hash of text in hexadecimal.
std::string hashPart(std::string_view text) {
    constexpr std::string_view digits = "0123456789abcdef";
    std::string part(hashLength, '~');
    std::uint64_t hash = hashOf(text);
    for (std::size_t at = hashLength - 1; at > 0; --at, hash >>= 4) {
        part[at] = digits[hash & 0xF];
    }
    return part;
}

/// The longest start of text of at most length bytes that does not end inside a UTF-8 sequence.
std::string_view cutBefore(std::string_view text, std::size_t length) {
    while (length > 0 && length < text.size() &&
           (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80) {
        --length;
    }
    return text.substr(0, length);
}

} // namespace

std::string SiblingName::of(std::string_view name, std::string_view suffix, std::size_t limit) {
    std::string sibling(1, '.');
    if (1 + name.size() + suffix.size() <= limit) {
        sibling += name;
    } else {
        sibling += cutBefore(name, limit - 1 - hashLength - suffix.size());
        sibling += hashPart(name);
    }
    sibling += suffix;
    return sibling;
}

std::size_t SiblingName::limitIn(int descriptor) {
    const long limit = fpathconf(descriptor, _PC_NAME_MAX);
    return limit > 0 ? static_cast<std::size_t>(limit) : std::size_t{NAME_MAX};
}

} // namespace vos
