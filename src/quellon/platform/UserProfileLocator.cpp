#include "quellon/platform/UserProfileLocator.hpp"

#include "quellon/platform/DirEntry.hpp"

#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <sys/stat.h>

namespace {

/// True when name can stand as one part of a path: not empty, not "." or "..", no "/".
bool isPlainName(std::string_view name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos;
}

/// The product name of a location ?#"name", or nothing when location has another form.
std::optional<std::string_view> productNameOf(const char* location) {
    if (location == nullptr) {
        return std::nullopt;
    }
    const std::string_view text = location;
    constexpr std::string_view opening = "?#\"";
    if (text.size() < opening.size() + 1 || text.substr(0, opening.size()) != opening ||
        text.back() != '"') {
        return std::nullopt;
    }
    const std::string_view name = text.substr(opening.size(), text.size() - opening.size() - 1);
    if (name.find('"') != std::string_view::npos || !isPlainName(name)) {
        return std::nullopt;
    }
    return name;
}

/// The value of the environment variable name when it is an absolute path, else nothing.
std::optional<std::string> absoluteVariable(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr || value[0] != '/') {
        return std::nullopt;
    }
    return std::string(value);
}

/// The user's configuration directory: $XDG_CONFIG_HOME, else $HOME/.config, else nothing.
std::optional<std::string> configHome() {
    if (auto xdg = absoluteVariable("XDG_CONFIG_HOME")) {
        return xdg;
    }
    if (auto home = absoluteVariable("HOME")) {
        return *home + "/.config";
    }
    return std::nullopt;
}

/// True when path names a regular file, following symbolic links.
bool isRegularFile(const String& path) {
    struct stat status {};
    return stat(path.GetBuffer(), &status) == 0 && S_ISREG(status.st_mode);
}

} // namespace

bool UserProfileLocator::locate(char* buffer, std::uint32_t size, const char* baseName,
                                const char* location) {
    if (buffer == nullptr || size == 0) {
        return false;
    }
    buffer[0] = '\0';
    const auto product = productNameOf(location);
    if (!product || baseName == nullptr || !isPlainName(baseName)) {
        return false;
    }
    const auto home = configHome();
    if (!home) {
        return false;
    }
    const String path =
        DirEntry(String(*home + "/" + std::string(*product) + "/" + baseName + ".ini")).GetFull();
    if (path.IsEmpty() || path.Len() >= size || !isRegularFile(path)) {
        return false;
    }
    std::memcpy(buffer, path.GetBuffer(), path.Len() + 1);
    return true;
}
