// quellon::ApplicationProfile finds an application's own profiles by the application's name, as
// the XDG base directories place them: the user's at $XDG_CONFIG_HOME/NAME/NAME.ini (below
// $HOME/.config when the variable is unset, empty or relative) and the system's defaults at
// DIR/NAME/NAME.ini for each DIR of $XDG_CONFIG_DIRS (/etc/xdg when unset or empty), and makes
// the user's folder and file on the first change. The name is checked before it becomes part of
// a path, so it never leaves its folder. No state; it reads the environment, so it must not run
// while another thread changes the environment.
#pragma once

#include "quellon/settings/SettingsApi.hpp"

#include <filesystem>
#include <string_view>
#include <vector>

namespace quellon {

/// The paths of an application's profiles.
class QUELLON_SETTINGS_API ApplicationProfile {
public:
    ApplicationProfile() = delete;

    /// Throws Error (EINVAL) unless name can be an application's folder and file name: not
    /// empty, not "." or "..", and without '/' or NUL.
    static void checkName(std::string_view name);
    /// The user's profile of the application name (checked). Throws Error (ENOENT) when neither
    /// an absolute $XDG_CONFIG_HOME nor an absolute $HOME is set.
    [[nodiscard]] static std::filesystem::path userFile(std::string_view name);
    /// The system's defaults profiles of the application name (checked), the most important
    /// first: one for each absolute folder of $XDG_CONFIG_DIRS, in its order (relative ones are
    /// ignored). The files need not exist.
    [[nodiscard]] static std::vector<std::filesystem::path> defaultFiles(std::string_view name);
    /// Makes the user's profile file when it is missing: its folder and a missing parent folder
    /// with mode 0700, the file empty with mode 0600 (never through a symbolic link at the file's
    /// own name; a folder that is a symbolic link to a folder is used). A file that exists is
    /// kept as it is. Throws Error with the cause when a folder or the file cannot be made.
    static void makeUserFile(const std::filesystem::path& file);
};

} // namespace quellon
