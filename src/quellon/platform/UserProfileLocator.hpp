/// \file
/// UserProfileLocator finds the user's own configuration profile of a product, following the XDG
/// Base Directory rules. It keeps no state; it reads the environment, so it must not run while
/// another thread changes the environment.
#pragma once

#include "quellon/runtime/RuntimeApi.hpp"

#include <cstdint>

/// Finds the user's own profile of a product.
class QUELLON_RUNTIME_API UserProfileLocator {
public:
    /// Looks for the profile file of baseName (a file name without extension, such as "vantle")
    /// for the product that location names. location has the form ?#"name": a question mark, a
    /// number sign, and the product name with its version in double quotes, such as
    /// ?#"Ambrelo 5.2". The profile is `<config>/<name>/<baseName>.ini`, where `<config>` is
    /// $XDG_CONFIG_HOME when that is set to an absolute path and $HOME/.config otherwise (when
    /// HOME is set to an absolute path). The path is normalised as DirEntry does.
    ///
    /// When a regular file (or a link to one) is there and its path fits into buffer with its
    /// NUL, writes the path, NUL-terminated, into buffer, which holds size bytes, and answers
    /// true. Otherwise answers false and leaves the empty text in buffer (when size is not 0):
    /// when there is no such file, when location is not of the ?#"name" form, when the name or
    /// baseName is empty, ".", "..", or holds a "/" (so the lookup never leaves the product's
    /// directory), when neither variable gives a directory, or when the path does not fit.
    [[nodiscard]] static bool locate(char* buffer, std::uint32_t size, const char* baseName,
                                     const char* location);
};
