#include "profile/detail/LineScanner.hpp"

#include <algorithm>
#include <cstring>

namespace vos {

namespace {

constexpr std::string_view byteOrderMark = "\xEF\xBB\xBF";

/// How many times c occurs in text[0, size). memchr() jumps over the bytes between them many at a
/// time, where a loop over every byte would take one at a time.
std::size_t countByte(const char* text, std::size_t size, char c) {
    std::size_t count = 0;
    for (const char* at = text;
         (at = static_cast<const char*>(
              std::memchr(at, c, static_cast<std::size_t>(text + size - at)))) != nullptr;
         ++at) {
        ++count;
    }
    return count;
}

} // namespace

LineScanner::LineScanner(const char* text, std::size_t size)
    : text_(text)
    , size_(size)
    , prefix_(size >= byteOrderMark.size() &&
                      std::memcmp(text, byteOrderMark.data(), byteOrderMark.size()) == 0
                  ? byteOrderMark.size()
                  : 0)
    , at_(prefix_)
    , lf_(findByte(prefix_, size, '\n'))
    , containsCr_(findByte(0, size, '\r') < size)
    , containsNul_(findByte(0, size, '\0') < size) {}

LineScanner::Estimate LineScanner::estimate() const {
    // Every header holds a "[" and every entry a "=", and runs of other lines lie between them.
    // Space reserved beyond what the file needs is never touched and so never becomes resident.
    const std::size_t entries = countByte(text_, size_, '=');
    const std::size_t headers = countByte(text_, size_, '[');
    return Estimate{2 * (entries + headers) + 1,
                    std::min(headers, size_ / 3), // a header takes at least "[a]"
                    entries};
}

} // namespace vos
