#include "profile/detail/ProfileTemporaries.hpp"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <dirent.h>
#include <limits>
#include <random>
#include <string_view>
#include <unistd.h>

namespace vos {

namespace {

/// Length of the random part of a name.
constexpr std::size_t uniqueLength = 6;

/// The characters of the random part.
constexpr std::string_view uniqueChars =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

/// True for the characters of the random part.
bool isUniqueChar(char c) {
    return uniqueChars.find(c) != std::string_view::npos;
}

/// uniqueLength random characters; each thread draws from a generator of its own.
std::string uniquePart() {
    thread_local std::mt19937 generator{std::random_device{}()};
    std::uniform_int_distribution<std::size_t> pick(0, uniqueChars.size() - 1);
    std::string part(uniqueLength, '\0');
    for (char& c : part) {
        c = uniqueChars[pick(generator)];
    }
    return part;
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

std::string ProfileTemporaries::newName(const std::string& targetName, pid_t pid) {
    return "." + targetName + "." + std::to_string(pid) + "." + uniquePart();
}

void ProfileTemporaries::removeStale(const FileLocation& target) {
    const int listing = target.directory().openForReading();
    DIR* const folder = listing < 0 ? nullptr : fdopendir(listing);
    if (folder == nullptr) {
        if (listing >= 0) {
            ::close(listing);
        }
        return;
    }
    while (const dirent* item = readdir(folder)) {
        const pid_t creator = creatorOf(item->d_name, target.name());
        if (creator != 0 && isGone(creator)) {
            static_cast<void>(unlinkat(target.directory().descriptor(), item->d_name, 0));
        }
    }
    closedir(folder);
}

} // namespace vos
