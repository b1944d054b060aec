/*
 * Reduces each entry line to a key made of its blanks and counts the keys per section. layoutOf
 * builds the key and lineOf takes it apart through nextPart, so both must keep the same three
 * parts in the same order. Only sections that newLine has already tallied are updated.
 */
#include "quellon/profile/detail/EntryLayouts.hpp"

#include <algorithm>

namespace vos {

namespace {

constexpr std::string_view blanks = " \t";

/// The blanks at the start of text.
std::string_view leadingBlanks(std::string_view text) {
    return text.substr(0, std::min(text.find_first_not_of(blanks), text.size()));
}

/// The blanks at the end of text.
std::string_view trailingBlanks(std::string_view text) {
    const std::size_t last = text.find_last_not_of(blanks);
    return last == std::string_view::npos ? text : text.substr(last + 1);
}

/// The part of layout up to its next NUL byte, from position at (moved past that NUL).
std::string_view nextPart(const std::string& layout, std::size_t& at) {
    const std::size_t end = layout.find('\0', at);
    const std::string_view part = std::string_view(layout).substr(at, end - at);
    at = end + 1;
    return part;
}

} // namespace

void EntryLayouts::added(std::uint32_t section, std::string_view line) {
    // A section not asked for yet is skipped: newLine counts all its lines on the first request,
    // and a tally started here would pass for a complete one.
    const auto tally = sections_.find(section);
    if (tally != sections_.end()) {
        ++tally->second[layoutOf(line)];
    }
}

void EntryLayouts::removed(std::uint32_t section, std::string_view line) {
    const auto tally = sections_.find(section);
    if (tally == sections_.end()) {
        return;
    }
    const auto count = tally->second.find(layoutOf(line));
    // A layout that no entry uses any more must go, since newLine follows a layout only while the
    // tally holds exactly one.
    if (count != tally->second.end() && --count->second == 0) {
        tally->second.erase(count);
    }
}

std::string EntryLayouts::layoutOf(std::string_view line) {
    const std::size_t equals = line.find('=');
    const std::string_view name = line.substr(0, equals);
    const std::string_view indent = leadingBlanks(name);
    std::string layout(indent);
    layout += '\0';
    // Looking only past the indent keeps the blanks of an empty name, as in "  =x", from being
    // taken twice.
    layout += trailingBlanks(name.substr(indent.size()));
    layout += '\0';
    layout += leadingBlanks(line.substr(std::min(equals + 1, line.size())));
    layout += '\0';
    return layout;
}

std::string EntryLayouts::lineOf(const std::string& layout, std::string_view name,
                                 std::string_view written) {
    if (layout.empty()) {
        std::string line(name);
        line += '=';
        return line += written;
    }
    std::size_t at = 0;
    std::string line(nextPart(layout, at));
    line += name;
    line += nextPart(layout, at);
    line += '=';
    line += nextPart(layout, at);
    return line += written;
}

} // namespace vos
