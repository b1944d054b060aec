// quellon::Error is what the settings library throws when a profile cannot be opened, changed or
// watched, or the component cannot be loaded: a message that names the file and the cause, the
// cause as a std::error_code (errno values, generic category) and the file. A plain value without
// locking; copies may be used on any thread.
#pragma once

#include "quellon/settings/SettingsApi.hpp"

#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>

namespace quellon {

/// A failure of the settings library, with its cause.
class QUELLON_SETTINGS_API Error : public std::runtime_error {
public:
    /// An error with the whole message (what() answers it), the cause and the file it concerns
    /// (empty when it concerns none).
    Error(const std::string& message, std::error_code code, std::filesystem::path file = {});
    /// An error whose cause is the errno value error.
    Error(const std::string& message, int error, std::filesystem::path file = {});
    /// A copy of other, with its message, cause and file.
    Error(const Error&) = default;
    /// Takes other's message, cause and file.
    Error& operator=(const Error&) = default;
    /// Out of line, so the class has one type identity in the library.
    ~Error() override;

    /// The cause: an errno value in the generic category, such as ENOENT (no such file), EACCES
    /// (no permission), EINVAL (not a regular file, or a value no line can hold), EISDIR (a
    /// directory in the way), EFBIG (too large), EWOULDBLOCK (locked by another process) or
    /// EEXIST (the name of the lock file is taken by a file that is no writer's lock file).
    [[nodiscard]] const std::error_code& code() const noexcept { return code_; }
    /// The file the failure concerns: the profile, its lock file, its folder, or the component
    /// library; empty when it concerns no file.
    [[nodiscard]] const std::filesystem::path& file() const noexcept { return file_; }

private:
    std::error_code code_;
    std::filesystem::path file_;
};

} // namespace quellon
