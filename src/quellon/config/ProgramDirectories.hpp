// ProgramDirectories works out the program directory (the one that holds an executable) and the
// installation directory (its parent) as host paths without a trailing delimiter. A plain value
// with no lock; the configuration manager keeps the texts under its own lock.
#pragma once

#include "quellon/runtime/String.hpp"

#include <cstddef>
#include <optional>

class ProgramDirectories {
public:
    /// The longest rendering of a path, host or URL, that the configuration manager makes.
    static constexpr std::size_t longestPath = 0xFFF7;

    /// The directories of the executable at path (host style; a relative path counts from the
    /// current directory). The root renders as the delimiter alone, which the one-delimiter rule
    /// turns into the empty text: /app/app.bin gives program /app and installation "".
    [[nodiscard]] static ProgramDirectories ofExecutable(const String& path);
    /// The directories of the running executable, or none when its path cannot be had.
    [[nodiscard]] static std::optional<ProgramDirectories> ofRunningExecutable();

    /// The file URL of a directory written without a trailing delimiter, as this class gives
    /// them, so that the empty text stands for the root; none when no URL can be made (one
    /// would be longer than longestPath bytes).
    [[nodiscard]] static std::optional<String> urlOf(const String& directory);
    /// The file URL of the host path; none when none can be made (the empty path names
    /// nothing, and a URL longer than longestPath bytes is none).
    [[nodiscard]] static std::optional<String> urlOfPath(const String& path);

    /// text without its last byte when that byte is the host path delimiter (one only).
    [[nodiscard]] static String withoutTrailingDelimiter(String text);

    [[nodiscard]] const String& program() const { return program_; }
    [[nodiscard]] const String& installation() const { return installation_; }

private:
    ProgramDirectories(String program, String installation);

    String program_;
    String installation_;
};
