/*
 * Packs both names back to back with no separator or closing NUL, so the two stored lengths alone
 * tell them apart.
 */
#include "quellon/registry/KeyNames.hpp"

#include <cstring>
#include <utility>

void KeyNames::assign(std::string_view section, std::string_view entry) {
    const std::size_t length = section.size() + entry.size();
    // The new names are put together apart first: either may view the buffer they replace.
    std::array<char, InlineSize> inlineBytes;
    // Allocation comes before any member changes, so a throw here leaves the old names whole.
    std::unique_ptr<char[]> heapBytes =
        length > InlineSize ? std::make_unique_for_overwrite<char[]>(length) : nullptr;
    char* target = heapBytes ? heapBytes.get() : inlineBytes.data();
    // An empty view may hold a null pointer, which memcpy must not get even for zero bytes.
    if (!section.empty()) {
        std::memcpy(target, section.data(), section.size());
    }
    if (!entry.empty()) {
        std::memcpy(target + section.size(), entry.data(), entry.size());
    }
    if (!heapBytes) {
        std::memcpy(inline_.data(), inlineBytes.data(), length);
    }
    // For short names this moves in null, freeing any earlier heap buffer and turning data() back
    // to inline_.
    heap_ = std::move(heapBytes);
    sectionLength_ = section.size();
    entryLength_ = entry.size();
}
