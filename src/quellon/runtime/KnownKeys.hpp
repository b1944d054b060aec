/// \file
/// KnownKeys is the one home of the profile keys that have a meaning of their own: the mail
/// password's key, which the library holds in memory and never stores in a file, and the watched
/// directory keys, whose changes also reach the modify listeners and which the directory
/// variables read. Names match as the profile matches them (ProfileName). It has no state; every
/// function may be called from any thread.
#pragma once

#include "quellon/runtime/ProfileName.hpp"

#include <array>
#include <string_view>

/// The profile keys with a meaning of their own, as constants and tests.
class KnownKeys {
public:
    KnownKeys() = delete;

    /// The section of the mail password.
    static constexpr const char* passwordSection = "INet";
    /// The entry of the mail password.
    static constexpr const char* passwordEntry = "MailPassword";
    /// The section of the watched directory entries.
    static constexpr const char* directorySection = "Directories";
    /// The entry of the bookmark directory ($(bmkdirurl)).
    static constexpr const char* bookmarkDirectory = "Bookmark-Dir";
    /// The entry of the work directory ($(workdirurl)).
    static constexpr const char* workDirectory = "Work-Path";
    /// The entry of the explorer directory ($(expldirurl)).
    static constexpr const char* explorerDirectory = "Explorer";
    /// The watched entries of directorySection, in the order they are tested.
    static constexpr std::array<const char*, 3> watchedEntries = {bookmarkDirectory, workDirectory,
                                                                  explorerDirectory};

    /// True when section is the password's, in any spelling the file matches.
    [[nodiscard]] static bool isPasswordSection(std::string_view section) {
        return ProfileName::same(section, passwordSection);
    }
    /// True when section and entry reach the password's line, in any spelling the file matches.
    [[nodiscard]] static bool isPassword(std::string_view section, std::string_view entry) {
        return isPasswordSection(section) && ProfileName::same(entry, passwordEntry);
    }
    /// True when section and entry reach one of the watched directory entries, in any spelling
    /// the file matches.
    [[nodiscard]] static bool isWatched(std::string_view section, std::string_view entry) {
        if (!ProfileName::same(section, directorySection)) {
            return false;
        }
        for (const char* watched : watchedEntries) {
            if (ProfileName::same(entry, watched)) {
                return true;
            }
        }
        return false;
    }
};
