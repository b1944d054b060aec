#include "quellon/profile/detail/LineScanner.hpp"

#include <algorithm>
#include <cstring>

namespace vos {

namespace {

constexpr std::string_view byteOrderMark = "\xEF\xBB\xBF";

} // namespace

LineScanner::LineScanner(const char* text, std::size_t size)
    : text_(text)
    , size_(size)
    , prefix_(size >= byteOrderMark.size() &&
                      std::memcmp(text, byteOrderMark.data(), byteOrderMark.size()) == 0
                  ? byteOrderMark.size()
                  : 0)
    , words_(ByteCensus::mapWords(size))
    , marks_(std::make_unique_for_overwrite<std::uint64_t[]>(words_))
    , census_(ByteCensus::scan(text, size, marks_.get()))
    , containsNul_(census_.nul)
    , cursor_{prefix_, 0, words_ > 0 ? marks_[0] : 0, NoEnding} {}

LineScanner::Estimate LineScanner::estimate() const {
    // Every header holds a "[" and every entry a "=", and runs of other lines lie between them.
    // Space reserved beyond what the file needs is never touched and so never becomes resident.
    const std::size_t entries = census_.equals;
    const std::size_t headers = census_.brackets;
    return Estimate{2 * (entries + headers) + 1,
                    std::min(headers, size_ / 3), // a header takes at least "[a]"
                    entries};
}

} // namespace vos
