/// \file
/// VersionInfo is the record that GetVersionInfo hands out: the build's time, date and version
/// stamps as fixed-width NUL-terminated ASCII fields, 51 bytes in all. The caller owns each record
/// and frees it with the scalar delete.
#pragma once

/// The version record of the component library (GetVersionInfo), 51 bytes of ASCII fields.
struct VersionInfo {
    /// Build time "HH:MM:SS" (UTC).
    char Time[20];
    /// Build date "Mmm DD YYYY" with the English month abbreviation.
    char Date[20];
    /// The version number: major version times 100 plus minor version, up to four digits.
    char Version[5];
    /// The release letter: 'a' for patch level 0, 'b' for 1, and so on; no terminator.
    char Letter;
    /// The second version number: the build number (the project's fourth version part).
    char SecondVersion[5];
};

static_assert(sizeof(VersionInfo) == 51, "VersionInfo is a 51-byte record");
