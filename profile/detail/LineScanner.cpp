#include "profile/detail/LineScanner.hpp"

#include <algorithm>
#include <cstring>

namespace vos {

namespace {

constexpr std::string_view byteOrderMark = "\xEF\xBB\xBF";

/// Offset of the first c in text[from, to), or to when there is none.
std::size_t findByte(const char* text, std::size_t from, std::size_t to, char c) {
    if (from == to) {
        return to;
    }
    const void* found = std::memchr(text + from, c, to - from);
    return found ? static_cast<std::size_t>(static_cast<const char*>(found) - text) : to;
}

/// How many times c occurs in text[0, size).
std::size_t countByte(const char* text, std::size_t size, char c) {
    return static_cast<std::size_t>(std::count(text, text + size, c));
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
    , lf_(findByte(text, prefix_, size, '\n'))
    , containsCr_(findByte(text, 0, size, '\r') < size)
    , containsNul_(findByte(text, 0, size, '\0') < size) {}

std::string_view LineScanner::bytesOf(Ending ending) {
    static constexpr std::string_view bytes[] = {"", "\n", "\r\n", "\r"};
    return bytes[ending];
}

bool LineScanner::next(Line& line) {
    if (at_ >= size_) {
        return false;
    }
    // lf_ is kept across lines, so that lines ended by a lone CR do not search for it again.
    if (lf_ < at_) {
        lf_ = findByte(text_, at_, size_, '\n');
    }
    std::size_t end = lf_;
    Ending ending = lf_ < size_ ? Lf : NoEnding;
    if (containsCr_) {
        const std::size_t cr = findByte(text_, at_, lf_, '\r');
        if (cr < lf_) {
            end = cr;
            // lf_ == size_ means no LF follows: a CR that ends the file stands alone.
            ending = (cr + 1 == lf_ && lf_ < size_) ? CrLf : Cr;
        }
    }
    if (firstEnding_ == NoEnding) {
        firstEnding_ = ending;
    }
    line = Line{at_, end - at_, ending, containsNul_ && findByte(text_, at_, end, '\0') < end};
    at_ = end + bytesOf(ending).size();
    return true;
}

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
