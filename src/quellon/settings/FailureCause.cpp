#include "quellon/settings/FailureCause.hpp"

#include "quellon/platform/FileLocation.hpp"
#include "quellon/runtime/ProfileName.hpp"
#include "quellon/runtime/TextConversion.hpp"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace quellon {

namespace {

/// A cause as the file system tells it: the errno value and its words.
struct Cause {
    int error;
    std::string words;
};

/// The directory part of path ("." when it has none).
std::string parentOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

/// The status of the file at path, a path of any length; false, with errno set, when there is
/// none to be had.
bool statusOf(const std::string& path, struct stat& status) {
    const FileLocation location = FileLocation::of(path);
    return location.valid() && location.status(status);
}

/// access() for a path of any length.
bool mayUse(const std::string& path, int mode) {
    const FileLocation location = FileLocation::of(path);
    return location.valid() && location.accessible(mode);
}

/// What kind of file status describes, with its article.
std::string kindOf(const struct stat& status) {
    if (S_ISREG(status.st_mode)) {
        return "a file";
    }
    if (S_ISDIR(status.st_mode)) {
        return "a directory";
    }
    if (S_ISLNK(status.st_mode)) {
        return "a symbolic link";
    }
    return S_ISFIFO(status.st_mode) ? "a named pipe" : "a special file";
}

/// "user NAME, uid N", or "uid N" when the user database does not know user.
std::string userOf(uid_t user) {
    std::vector<char> buffer(4096);
    passwd entry{};
    passwd* found = nullptr;
    getpwuid_r(user, &entry, buffer.data(), buffer.size(), &found);
    const std::string number = "uid " + std::to_string(user);
    return found != nullptr ? "user " + std::string(found->pw_name) + ", " + number : number;
}

/// Why a save could not take its lock when another file has the lock file's name at path: that
/// file's kind and owner, as far as it is still there.
std::string foreignLockCause(const std::string& path) {
    struct stat status {};
    const FileLocation location = FileLocation::of(path);
    if (!location.valid() || !location.status(status, false)) {
        return "the name of its lock file was taken by another file";
    }
    return "the name of its lock file is taken by " + kindOf(status) + " of " +
           userOf(status.st_uid);
}

/// recorded's error, or EIO when the manager recorded none.
int recordedError(const SaveResult& recorded) {
    return recorded.error != 0 ? recorded.error : EIO;
}

/// Why a missing file could not be made: its directory is missing or closed to us.
Cause createCause(const std::string& file, const SaveResult& recorded) {
    const std::string directory = parentOf(file);
    struct stat status {};
    if (!statusOf(directory, status)) {
        return {errno, "no such directory " + directory};
    }
    if (!S_ISDIR(status.st_mode)) {
        return {ENOTDIR, directory + " is not a directory"};
    }
    if (!mayUse(directory, W_OK | X_OK)) {
        return {errno, directory + ": " + std::strerror(errno)};
    }
    return {recordedError(recorded), "the file could not be created"};
}

/// Why the profile at file could not be opened, as far as the file system tells.
Cause openCause(const std::string& file, bool create, bool readOnly, const SaveResult& recorded) {
    if (recorded.error == EFBIG) {
        return {EFBIG, FailureCause::describe(EFBIG)};
    }
    struct stat status {};
    if (!statusOf(file, status)) {
        if (errno != ENOENT) {
            return {errno, std::strerror(errno)};
        }
        return create ? createCause(file, recorded) : Cause{ENOENT, "no such file"};
    }
    if (S_ISDIR(status.st_mode)) {
        return {EISDIR, "it is a directory"};
    }
    if (!S_ISREG(status.st_mode)) {
        return {EINVAL, "it is not a regular file"};
    }
    if (!mayUse(file, readOnly ? R_OK : R_OK | W_OK)) {
        return {errno, std::strerror(errno)};
    }
    return {recordedError(recorded), "the profile could not be read"};
}

/// Why a name that the name rule of its kind refused breaks it: a line break, a NUL byte, the
/// byte that no name of the kind may hold, nothing but blanks, a first byte that would make the
/// line another kind, or nothing.
std::string nameRefusal(const char* kind, std::string_view name, const char* excluded) {
    const std::string shown(name);
    if (name.find_first_of("\r\n") != std::string_view::npos) {
        return "a name cannot hold a line break";
    }
    if (name.find('\0') != std::string_view::npos) {
        return "a name cannot hold a NUL byte";
    }
    if (name.find(excluded) != std::string_view::npos) {
        return "the " + std::string(kind) + " name '" + shown + "' holds '" + excluded + "'";
    }
    if (name.empty()) {
        return "the " + std::string(kind) + " name is empty";
    }
    if (ProfileName::trim(name).empty()) {
        return "the " + std::string(kind) +
               " name is nothing but blanks, which are no part of a name";
    }
    return "the " + std::string(kind) + " name '" + shown + "' begins with '[', ';' or '#'";
}

} // namespace

std::string FailureCause::describe(int error) {
    switch (error) {
    case ENOSPC:
        return "no space left on device";
    case EDQUOT:
        return "disk quota exceeded";
    case EROFS:
        return "read-only file system";
    case EPERM:
        return "the file is immutable or append-only";
    case ENAMETOOLONG:
        return "file name too long";
    case EACCES:
        return "no permission";
    case EWOULDBLOCK:
        return "locked by another process";
    case EEXIST:
        return "the name of its lock file is taken by another file";
    case EFBIG:
        return "too large";
    case EILSEQ:
        return "the profile is UTF-16 or UTF-32 encoded and is not changed";
    case EBADF:
        return "opened read-only";
    case EINVAL:
        return "a name or value that no line can hold";
    default:
        return std::strerror(error);
    }
}

std::string FailureCause::refusal(const EntryOutcome& outcome, std::string_view section,
                                  std::string_view entry) {
    return refusal(outcome, section, entry, {});
}

std::string FailureCause::refusal(const EntryOutcome& outcome, std::string_view section,
                                  std::string_view entry, std::string_view value) {
    switch (outcome.rule) {
    case EntryRule::value:
        return value.find('\0') != std::string_view::npos &&
                       value.find_first_of("\r\n") == std::string_view::npos
                   ? "a value cannot hold a NUL byte"
                   : "a value cannot hold a line break";
    case EntryRule::sectionName:
        return nameRefusal("section", section, "]");
    case EntryRule::entryName:
        return nameRefusal("entry", entry, "=");
    default:
        return describe(outcome.error);
    }
}

std::string FailureCause::describe(const SaveResult& result, const std::string& file) {
    const std::string path = OUStringToString(result.path).str();
    const std::string cause =
        result.error == EEXIST && !path.empty() ? foreignLockCause(path) : describe(result.error);
    return path.empty() || path == file ? cause : cause + " (" + path + ")";
}

Error FailureCause::openFailure(const std::string& file, bool create, bool readOnly,
                                const SaveResult& recorded) {
    const Cause cause = openCause(file, create, readOnly, recorded);
    return Error("cannot open " + file + ": " + cause.words, cause.error, file);
}

Error FailureCause::saveFailure(const SaveResult& result, const std::string& file) {
    const std::string path = OUStringToString(result.path).str();
    return Error("cannot write " + file + ": " + describe(result, file), result.error,
                 path.empty() ? file : path);
}

std::string FailureCause::userProfilePath() {
    const char* configHome = std::getenv("XDG_CONFIG_HOME");
    const char* home = std::getenv("HOME");
    if (configHome && configHome[0] == '/') {
        return std::string(configHome) + "/Ambrelo 5.2/vantle.ini";
    }
    if (home && home[0] == '/') {
        return std::string(home) + "/.config/Ambrelo 5.2/vantle.ini";
    }
    return {};
}

Error FailureCause::userProfileFailure() {
    const std::string path = userProfilePath();
    if (path.empty()) {
        return Error("cannot open the user's profile: neither XDG_CONFIG_HOME nor HOME is an "
                     "absolute path",
                     ENOENT);
    }
    const Cause cause = openCause(path, false, false, SaveResult{});
    return Error("cannot open the user's profile " + path + ": " + cause.words, cause.error, path);
}

} // namespace quellon
