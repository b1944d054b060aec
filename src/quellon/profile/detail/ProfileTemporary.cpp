#include "quellon/profile/detail/ProfileTemporary.hpp"

#include "quellon/profile/detail/ProfileLock.hpp"
#include "quellon/profile/detail/ProfileWriters.hpp"
#include "quellon/profile/detail/SiblingName.hpp"
#include "quellon/profile/detail/UnnamedFile.hpp"

#include <cerrno>
#include <fcntl.h>
#include <random>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace vos {

namespace {

/// Length of the random part of a name.
constexpr std::size_t uniqueLength = 8;

/// How often a save tries new random names before it gives up.
constexpr int nameAttempts = 100;

/// The characters of the random part.
constexpr std::string_view uniqueChars =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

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

/// True when text can be the random part of a name.
bool isUnique(std::string_view text) {
    return text.size() == uniqueLength && text.find_first_not_of(uniqueChars) == text.npos;
}

} // namespace

ProfileTemporary::ProfileTemporary(const FileLocation& target, ProfileLock& lock)
    : target_(target)
    , lock_(lock) {}

ProfileTemporary::~ProfileTemporary() {
    if (!name_.empty() && !renamed_) {
        const int error = errno;
        struct stat named {};
        struct stat held {};
        const int folder = target_.directory().descriptor();
        // Only this very file: its name cannot have been given to another while it was held.
        if (fstat(descriptor_, &held) == 0 &&
            fstatat(folder, name_.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
            named.st_dev == held.st_dev && named.st_ino == held.st_ino) {
            unlinkat(folder, name_.c_str(), 0);
        }
        errno = error;
    }
    if (descriptor_ >= 0) {
        ::close(descriptor_);
    }
}

bool ProfileTemporary::create() {
    const UnnamedFile::Outcome made =
        UnnamedFile::make(target_.directory().descriptor(), S_IRUSR | S_IWUSR, descriptor_);
    return made == UnnamedFile::Outcome::Made ||
           (made == UnnamedFile::Outcome::Unsupported && createNamed());
}

bool ProfileTemporary::name() {
    if (!name_.empty()) {
        return true;
    }
    const std::size_t limit = SiblingName::limitIn(target_.directory().descriptor());
    for (int attempt = 0; attempt < nameAttempts; ++attempt) {
        const std::string unique = uniquePart();
        const std::string name = nameOf(target_.name(), unique, limit);
        if (!record(unique)) {
            return false;
        }
        if (UnnamedFile::link(descriptor_, target_.directory().descriptor(), name)) {
            name_ = name;
            return true;
        }
        if (errno != EEXIST) {
            return false;
        }
    }
    return false;
}

bool ProfileTemporary::renameOverTarget() {
    const int folder = target_.directory().descriptor();
    renamed_ = renameat(folder, name_.c_str(), folder, target_.name().c_str()) == 0;
    return renamed_;
}

std::string ProfileTemporary::nameOf(const std::string& targetName, const std::string& unique,
                                     std::size_t limit) {
    return SiblingName::of(targetName, "." + unique + ".tmp", limit);
}

void ProfileTemporary::removeLeftover(const FileLocation& target, const Record& record,
                                      const ProfileWriters& writers) {
    if (!isUnique(record.unique)) {
        return;
    }
    const int folder = target.directory().descriptor();
    const std::string name = nameOf(target.name(), record.unique, SiblingName::limitIn(folder));
    struct stat found {};
    if (fstatat(folder, name.c_str(), &found, AT_SYMLINK_NOFOLLOW) != 0) {
        return;
    }
    // A reserved name (no inode yet) was made, with O_EXCL, only after it was recorded.
    const bool reserved = record.device == 0 && record.inode == 0;
    const bool same = reserved || (static_cast<std::uint64_t>(found.st_dev) == record.device &&
                                   static_cast<std::uint64_t>(found.st_ino) == record.inode);
    if (same && S_ISREG(found.st_mode) && found.st_nlink == 1 &&
        writers.mayHaveMade(found.st_uid)) {
        unlinkat(folder, name.c_str(), 0);
    }
}

bool ProfileTemporary::createNamed() {
    const std::size_t limit = SiblingName::limitIn(target_.directory().descriptor());
    constexpr int flags = O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
    for (int attempt = 0; attempt < nameAttempts; ++attempt) {
        const std::string unique = uniquePart();
        const std::string name = nameOf(target_.name(), unique, limit);
        // The name is reserved in the lock file before the file exists, so that a save killed
        // before its inode number is recorded leaves nothing that the next one cannot find.
        if (!lock_.record(Record{0, 0, unique})) {
            return false;
        }
        descriptor_ =
            openat(target_.directory().descriptor(), name.c_str(), flags, S_IRUSR | S_IWUSR);
        if (descriptor_ >= 0) {
            name_ = name;
            return record(unique);
        }
        if (errno != EEXIST) {
            return false;
        }
    }
    return false;
}

bool ProfileTemporary::record(const std::string& unique) {
    struct stat status {};
    if (fstat(descriptor_, &status) != 0) {
        return false;
    }
    return lock_.record(Record{static_cast<std::uint64_t>(status.st_dev),
                               static_cast<std::uint64_t>(status.st_ino), unique});
}

} // namespace vos
