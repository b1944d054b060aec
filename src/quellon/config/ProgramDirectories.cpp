/*
 * Applies GetPath once to an executable's path for the program directory and again for its parent,
 * then renders both in host style. Each text loses one trailing delimiter, which leaves the root
 * empty. urlOf() reverses that special case before it asks for a URL.
 */
#include "quellon/config/ProgramDirectories.hpp"

#include "quellon/platform/DirEntry.hpp"
#include "quellon/platform/OStartupInfo.hpp"

#include <cstdint>
#include <utility>

namespace {

/// Size of the buffer that receives the executable's path.
constexpr std::uint32_t ExecutablePathSize = 1024;
/// The host rendering of entry, without trailing delimiter.
String hostText(const DirEntry& entry) {
    return entry.GetFull(FSYS_STYLE_HOST, false, ProgramDirectories::longestPath);
}

} // namespace

ProgramDirectories::ProgramDirectories(String program, String installation)
    : program_(std::move(program))
    , installation_(std::move(installation)) {}

ProgramDirectories ProgramDirectories::ofExecutable(const String& path) {
    const DirEntry program = DirEntry(path).GetPath();
    // For /opt/app/bin/tool the two texts are /opt/app/bin and /opt/app.
    return ProgramDirectories(withoutTrailingDelimiter(hostText(program)),
                              withoutTrailingDelimiter(hostText(program.GetPath())));
}

std::optional<ProgramDirectories> ProgramDirectories::ofRunningExecutable() {
    char buffer[ExecutablePathSize] = {};
    if (vos::OStartupInfo().getExecutableFile(buffer, ExecutablePathSize) !=
        vos::OStartupInfo::E_None) {
        return std::nullopt;
    }
    return ofExecutable(String(buffer));
}

std::optional<String> ProgramDirectories::urlOf(const String& directory) {
    // The root has to get its delimiter back here, since urlOfPath() gives none for an empty path.
    return urlOfPath(directory.IsEmpty() ? DirEntry::GetAccessDelimiter(FSYS_STYLE_HOST)
                                         : directory);
}

std::optional<String> ProgramDirectories::urlOfPath(const String& path) {
    String url = DirEntry(path).GetFull(FSYS_STYLE_URL, false, longestPath);
    if (url.IsEmpty()) {
        return std::nullopt;
    }
    return url;
}

String ProgramDirectories::withoutTrailingDelimiter(String text) {
    const char delimiter = DirEntry::GetAccessDelimiter(FSYS_STYLE_HOST)[0];
    const std::size_t length = text.Len();
    // The last delimiter in the text must also be its last byte: /app/ becomes /app, /app stays,
    // and /app// keeps one delimiter. The length test comes first because length - 1 would wrap
    // round for an empty text.
    if (length > 0 && text.SearchBackward(delimiter) == length - 1) {
        text.Erase(length - 1, 1);
    }
    return text;
}
