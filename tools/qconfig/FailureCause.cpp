/*
 * Maps an errno value to a short phrase through a switch and leaves values without a case of their
 * own to the C library's strerror. The overload for a save result builds on that phrase and adds
 * the path where it tells the user something new.
 */
#include "tools/qconfig/FailureCause.hpp"

#include "runtime/TextConversion.hpp"

#include <cerrno>
#include <cstring>

namespace qconfig {

std::string FailureCause::describe(int error) {
    switch (error) {
    case ENOSPC:
        return "disk full";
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
    case EFBIG:
        return "too large";
    case EILSEQ:
        return "the profile is UTF-16 or UTF-32 encoded and is not changed";
    case EBADF:
        return "opened read-only";
    default:
        return std::strerror(error);
    }
}

std::string FailureCause::describe(const SaveResult& result, const std::string& file) {
    const std::string path = OUStringToString(result.path).str();
    const std::string cause = describe(result.error);
    // With ENOSPC, an empty path or one equal to file gives "disk full", and a different path p
    // gives "disk full (p)".
    return path.empty() || path == file ? cause : cause + " (" + path + ")";
}

} // namespace qconfig
