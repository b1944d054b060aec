// SiblingName makes the names of the hidden files that a save puts beside a profile (its lock
// file and its temporary files): "." + the profile's name + a suffix, shortened deterministically
// when that would pass the folder's longest name, so that every name the file system accepts for
// a profile can be saved and every writer derives the same lock name. No state, no lock.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vos {

class SiblingName {
public:
    SiblingName() = delete;

    /// "." name suffix when that fits limit bytes; otherwise "." + the longest start of name that
    /// ends before a UTF-8 sequence + "~" + 16 hexadecimal digits of a hash of the whole name +
    /// suffix, which fits. The same arguments always give the same name. suffix must leave room
    /// for the hash (limit > suffix.size() + 18).
    [[nodiscard]] static std::string of(std::string_view name, std::string_view suffix,
                                        std::size_t limit);
    /// The longest file name in the directory open as descriptor (NAME_MAX when it cannot be
    /// asked).
    [[nodiscard]] static std::size_t limitIn(int descriptor);
};

} // namespace vos
