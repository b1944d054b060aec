// ProfileListings prints qconfig's listings (list, list SECTION, list --all) as lines or as JSON,
// from the names and values that a configuration manager's XEntryText reads as the file's 8-bit
// text, one entry at a time: no listing is built whole (the names come in parts of 64 KiB), and
// there is neither a key object nor a UTF-16 copy per entry. Owned by ProfileCommands; used by one
// thread; the manager locks.
#pragma once

#include "tools/qconfig/KeyPattern.hpp"

#include "quellon/runtime/String.hpp"
#include "quellon/runtime/XEntryText.hpp"

#include <algorithm>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>

namespace qconfig {

class ProfileListings {
public:
    /// Listings of the profile that text reads, written to out.
    ProfileListings(XEntryTextRef text, std::ostream& out)
        : text_(std::move(text))
        , out_(out) {}

    /// The section names, each followed by itemEnd, or as one JSON array.
    void sections(bool json, char itemEnd);
    /// The entries of the section as ENTRY=VALUE lines, or as {"SECTION":{"ENTRY":"VALUE",...}};
    /// section is spelt as the output shows it.
    void section(const std::string& section, bool json, char itemEnd);
    /// Every entry of every section as SECTION/ENTRY=VALUE lines, or as one JSON object of the
    /// sections' objects; with a pattern, only the entries whose SECTION/ENTRY it matches (and,
    /// in JSON, only the sections that have one).
    void all(bool json, char itemEnd, const KeyPattern* pattern = nullptr);

    /// Calls visit(name) for every name of names, each of which ends with a NUL byte (the form
    /// of XEntryText's name lists).
    template <class Visit>
    static void forEachName(const String& names, Visit visit) {
        for (std::string_view rest = names.view(); !rest.empty();) {
            const std::size_t end = std::min(rest.find('\0'), rest.size());
            visit(rest.substr(0, end));
            rest.remove_prefix(std::min(end + 1, rest.size()));
        }
    }

private:
    /// Bytes of names read in one part of a long list.
    static constexpr std::size_t PartSize = 64 * 1024;

    /// Calls visit(name) for every section name, reading the list in parts.
    template <class Visit>
    void forEachSection(Visit visit) {
        std::uint64_t cursor = 0;
        for (String part; !(part = text_->readSectionNamesFrom(cursor, PartSize)).IsEmpty();) {
            forEachName(part, visit);
        }
    }
    /// Calls visit(name) for every entry name of the section, reading the list in parts.
    template <class Visit>
    void forEachEntry(const std::string& section, Visit visit) {
        std::uint64_t cursor = 0;
        for (String part;
             !(part = text_->readEntryNamesFrom(section, cursor, PartSize)).IsEmpty();) {
            forEachName(part, visit);
        }
    }
    /// Prints the section's entries as PREFIX + ENTRY=VALUE lines, or, for json, as the members
    /// of a JSON object ("ENTRY":"VALUE",...); with a pattern, those whose SECTION/ENTRY
    /// (section + "/" + entry) it matches.
    void entries(const std::string& section, const std::string& prefix, bool json, char itemEnd,
                 const KeyPattern* pattern = nullptr);
    /// Whether the pattern matches SECTION/ENTRY of an entry of the section.
    [[nodiscard]] bool anyMatches(const std::string& section, const KeyPattern& pattern);
    /// Writes the 8-bit text as a JSON string.
    void printJson(std::string_view text);

    const XEntryTextRef text_;
    std::ostream& out_;
};

} // namespace qconfig
