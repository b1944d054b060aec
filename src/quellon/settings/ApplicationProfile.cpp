/*
 * Works out from an application's name and the XDG environment variables where its profile files
 * lie, and makes the user's own file. userFile and defaultFiles check the name first, since it
 * becomes both a folder and a file name, and return paths without testing that they exist.
 * makeUserFile takes such a path and makes its two nearest folders, then an empty file. Failures
 * are thrown as Error with an errno code.
 */
#include "quellon/settings/ApplicationProfile.hpp"

#include "quellon/settings/Error.hpp"
#include "quellon/settings/FailureCause.hpp"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace quellon {

namespace {

/// The value of the environment variable name when it is an absolute path, else empty.
std::filesystem::path absoluteVariable(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr || value[0] != '/') {
        return {};
    }
    return value;
}

/// The folder of the user's configuration files.
std::filesystem::path configHome() {
    std::filesystem::path home = absoluteVariable("XDG_CONFIG_HOME");
    if (!home.empty()) {
        return home;
    }
    home = absoluteVariable("HOME");
    if (home.empty()) {
        throw Error("cannot find the user's configuration folder: neither XDG_CONFIG_HOME nor "
                    "HOME is an absolute path",
                    ENOENT);
    }
    return home / ".config";
}

/// Makes folder with mode 0700 unless it is there; a symbolic link to a folder counts as there.
void makeFolder(const std::filesystem::path& folder) {
    if (mkdir(folder.c_str(), 0700) == 0) {
        return;
    }
    // Saved at once, because the stat below may overwrite errno.
    const int error = errno;
    struct stat status {};
    if (error == EEXIST && stat(folder.c_str(), &status) == 0 && S_ISDIR(status.st_mode)) {
        return;
    }
    // EEXIST here means that something other than a folder, or a link leading nowhere, holds the
    // name.
    const int cause = error == EEXIST ? ENOTDIR : error;
    throw Error("cannot make the folder " + folder.string() + ": " + FailureCause::describe(cause),
                cause, folder);
}

} // namespace

void ApplicationProfile::checkName(std::string_view name) {
    // The length 2 keeps the NUL in the searched set; without it the view would end at "/".
    if (name.empty() || name == "." || name == ".." ||
        name.find_first_of(std::string_view("/\0", 2)) != std::string_view::npos) {
        throw Error("'" + std::string(name) +
                        "' is no application name: it must not be empty, '.' or '..', or hold "
                        "'/' or NUL",
                    EINVAL);
    }
}

std::filesystem::path ApplicationProfile::userFile(std::string_view name) {
    checkName(name);
    const std::string file(name);
    return configHome() / file / (file + ".ini");
}

std::vector<std::filesystem::path> ApplicationProfile::defaultFiles(std::string_view name) {
    checkName(name);
    const char* variable = std::getenv("XDG_CONFIG_DIRS");
    const std::string_view folders =
        variable != nullptr && variable[0] != '\0' ? variable : "/etc/xdg";
    const std::string file(name);
    std::vector<std::filesystem::path> files;
    for (std::string_view rest = folders; !rest.empty();) {
        // For "/a::b:/c" the rounds give "/a", "", "b" and "/c"; the empty and the relative one
        // are skipped. The last has no colon, so the size stands in and rest becomes empty.
        const std::size_t colon = std::min(rest.find(':'), rest.size());
        const std::string_view folder = rest.substr(0, colon);
        if (!folder.empty() && folder.front() == '/') {
            files.push_back(std::filesystem::path(folder) / file / (file + ".ini"));
        }
        rest.remove_prefix(std::min(colon + 1, rest.size()));
    }
    return files;
}

void ApplicationProfile::makeUserFile(const std::filesystem::path& file) {
    const std::filesystem::path folder = file.parent_path();
    // mkdir makes one level, so the outer folder comes first; whatever lies above it must exist.
    makeFolder(folder.parent_path());
    makeFolder(folder);
    // O_EXCL makes creation atomic: a file that exists, even one made a moment ago by another
    // process, is neither opened nor truncated.
    const int descriptor =
        ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (descriptor >= 0) {
        ::close(descriptor);
        return;
    }
    const int error = errno;
    struct stat status {};
    // lstat does not follow links, so even a dangling link counts as present and is left alone.
    if (error == EEXIST && lstat(file.c_str(), &status) == 0) {
        return;
    }
    throw Error("cannot make " + file.string() + ": " + FailureCause::describe(error), error, file);
}

} // namespace quellon
