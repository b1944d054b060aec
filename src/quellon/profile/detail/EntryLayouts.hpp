// EntryLayouts keeps how the entries of each section of a ProfileDocument are written, so that a
// new entry follows its section's layout (W3): when every entry of the section has the same
// blanks before its name and around its "=" ("  name = value"), a new one gets them too;
// otherwise, and in a section without entries, it is written "name=value". A section's layouts
// are counted the first time a new entry goes into it, then kept up to date by each entry added
// or removed, so that adding many entries costs no pass over the section each. Owned by its
// ProfileDocument, whose owner serialises all calls; not locked.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

namespace vos {

class EntryLayouts {
public:
    /// The line of a new entry of section: name and the written value (already quoted) in the
    /// layout of the section's entries. eachLine(visit) calls visit(line) for the text of every
    /// entry line of the section; it is called only the first time the section is asked for.
    template <typename EachLine>
    [[nodiscard]] std::string newLine(std::uint32_t section, std::string_view name,
                                      std::string_view written, EachLine eachLine) {
        // Not a structured binding: clang before version 16 cannot capture one in a lambda.
        const auto emplaced = sections_.try_emplace(section);
        auto& tally = emplaced.first->second;
        if (emplaced.second) {
            eachLine([&](std::string_view line) { ++tally[layoutOf(line)]; });
        }
        return lineOf(tally.size() == 1 ? tally.begin()->first : std::string(), name, written);
    }
    /// Counts line, a new entry line of section.
    void added(std::uint32_t section, std::string_view line);
    /// Forgets line, an entry line of section that was removed.
    void removed(std::uint32_t section, std::string_view line);

private:
    /// How an entry line is laid out: the blanks before its name, before its "=" and after it,
    /// each followed by a NUL byte.
    [[nodiscard]] static std::string layoutOf(std::string_view line);
    /// The entry line of name and written in layout ("" for "name=value").
    [[nodiscard]] static std::string lineOf(const std::string& layout, std::string_view name,
                                            std::string_view written);

    /// For each section asked for so far: how many of its entries have each layout.
    std::unordered_map<std::uint32_t, std::unordered_map<std::string, std::uint32_t>> sections_;
};

} // namespace vos
