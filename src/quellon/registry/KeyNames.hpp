// KeyNames holds the section and entry names of one registry key in one buffer: inside the object
// while both fit in InlineSize bytes, otherwise on the heap, so that binding a key to names of the
// usual length allocates nothing for them. A plain value owned by its KeyBinding; the registry's
// mutex guards it with the rest of the binding.
#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <string_view>

class KeyNames {
public:
    /// Both names empty.
    KeyNames() = default;

    KeyNames(const KeyNames&) = delete;
    KeyNames& operator=(const KeyNames&) = delete;

    /// Holds copies of section and entry, which may view this object's own names.
    void assign(std::string_view section, std::string_view entry);
    /// Empties both names.
    void clear() { assign({}, {}); }

    /// The names, as views valid until the next assign or clear.
    [[nodiscard]] std::string_view section() const { return {data(), sectionLength_}; }
    [[nodiscard]] std::string_view entry() const { return {data() + sectionLength_, entryLength_}; }

    /// The bytes of both names kept inside the object.
    static constexpr std::size_t InlineSize = 48;

private:
    [[nodiscard]] const char* data() const { return heap_ ? heap_.get() : inline_.data(); }

    std::array<char, InlineSize> inline_{};
    std::unique_ptr<char[]> heap_;
    std::size_t sectionLength_ = 0;
    std::size_t entryLength_ = 0;
};
