#include "profile/detail/ProfileTemporaries.hpp"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <filesystem>
#include <limits>

namespace vos {

namespace {

/// Length of the part that mkostemp fills in.
constexpr std::size_t uniqueLength = 6;

/// True for the characters that mkostemp puts into a name.
bool isUniqueChar(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

/// The decimal process number that text is exactly (no sign, no leading zero), or 0.
pid_t parsePid(std::string_view text) {
    if (text.empty() || text.size() > 10 || text.front() == '0') {
        return 0;
    }
    long long value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return 0;
        }
        value = value * 10 + (c - '0');
    }
    return value <= std::numeric_limits<pid_t>::max() ? static_cast<pid_t>(value) : 0;
}

/// True when no process pid runs.
bool isGone(pid_t pid) {
    return kill(pid, 0) == -1 && errno == ESRCH;
}

/// The process of fileName when it is a temporary file name of the profile named name, or 0.
pid_t creatorOf(const std::string& fileName, const std::string& name) {
    // "." name "." pid "." XXXXXX
    const std::string_view text(fileName);
    const std::size_t prefix = name.size() + 2;
    if (text.size() < prefix + 2 + uniqueLength || text[0] != '.' ||
        text.substr(1, name.size()) != name || text[name.size() + 1] != '.') {
        return 0;
    }
    const std::string_view unique = text.substr(text.size() - uniqueLength);
    const std::size_t dot = text.size() - uniqueLength - 1;
    if (text[dot] != '.' ||
        !std::all_of(unique.begin(), unique.end(), [](char c) { return isUniqueChar(c); })) {
        return 0;
    }
    return parsePid(text.substr(prefix, dot - prefix));
}

} // namespace

std::string ProfileTemporaries::templateFor(const std::string& target, pid_t pid) {
    const std::size_t nameStart = target.rfind('/') + 1;
    return target.substr(0, nameStart) + "." + target.substr(nameStart) + "." +
           std::to_string(pid) + "." + std::string(uniqueLength, 'X');
}

void ProfileTemporaries::removeStale(const std::string& target) {
    const std::filesystem::path path(target);
    const std::string name = path.filename().string();
    std::error_code error;
    for (std::filesystem::directory_iterator item(path.parent_path(), error), end;
         !error && item != end; item.increment(error)) {
        const pid_t creator = creatorOf(item->path().filename().string(), name);
        if (creator != 0 && isGone(creator)) {
            std::error_code ignored;
            std::filesystem::remove(item->path(), ignored);
        }
    }
}

} // namespace vos
