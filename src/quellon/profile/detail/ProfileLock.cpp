#include "quellon/profile/detail/ProfileLock.hpp"

#include "quellon/profile/detail/ProfileWriters.hpp"
#include "quellon/profile/detail/SiblingName.hpp"
#include "quellon/profile/detail/UnnamedFile.hpp"

#include <atomic>
#include <cerrno>
#include <charconv>
#include <fcntl.h>
#include <string_view>
#include <sys/file.h>
#include <thread>
#include <unistd.h>

namespace vos {

namespace {

/// How long a waiting writer sleeps between two attempts at a held lock.
constexpr std::chrono::microseconds pollInterval{500};

/// The first line of every lock file that a save wrote into.
constexpr std::string_view header = "quellon save lock 1\n";

/// The most bytes a lock file holds; a larger file is none.
constexpr std::size_t maxLockSize = 4096;

std::atomic<std::chrono::milliseconds::rep> waitLimitMs{ProfileLock::defaultWaitLimit.count()};

/// Reads the start of the file open as descriptor, at most maxLockSize bytes; empty on an error.
std::string contentOf(int descriptor) {
    std::string text(maxLockSize, '\0');
    const ssize_t got = pread(descriptor, text.data(), text.size(), 0);
    text.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    return text;
}

/// True when the file open as descriptor, whose status is status, is a lock file of one of
/// writers: a regular file with no other name, owned by a writer, beginning with the header (or
/// with a part of it, while its holder writes it), empty, or only NUL bytes (what a power loss
/// may leave of content that had not reached the disk).
bool isLockFile(int descriptor, const struct stat& status, const ProfileWriters& writers) {
    if (!S_ISREG(status.st_mode) || status.st_nlink != 1 || !writers.mayHaveMade(status.st_uid) ||
        static_cast<std::size_t>(status.st_size) > maxLockSize) {
        return false;
    }
    const std::string start = contentOf(descriptor);
    return header.starts_with(std::string_view(start).substr(0, header.size())) ||
           start.find_first_not_of('\0') == std::string::npos;
}

/// Reads one number and the blank after it from text; false when there is none.
bool takeNumber(std::string_view& text, std::uint64_t& number) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (error != std::errc() || end == text.data() + text.size() || *end != ' ') {
        return false;
    }
    text.remove_prefix(static_cast<std::size_t>(end - text.data()) + 1);
    return true;
}

/// The temporary file that the record line describes ("temporary DEVICE INODE UNIQUE"); false
/// when it is no such line.
bool parseRecord(std::string_view line, ProfileTemporary::Record& record) {
    constexpr std::string_view keyword = "temporary ";
    if (!line.starts_with(keyword)) {
        return false;
    }
    line.remove_prefix(keyword.size());
    if (!takeNumber(line, record.device) || !takeNumber(line, record.inode)) {
        return false;
    }
    record.unique = std::string(line);
    return true;
}

/// Gives the lock file open as descriptor the owner, group and permission bits of writers'
/// rule (L1): a privileged process hands it to the profile's owner and group, so that it never
/// stays root's; another takes the profile's group where it is a member of it.
void setUp(int descriptor, const ProfileWriters& writers) {
    struct stat status {};
    if (fstat(descriptor, &status) != 0) {
        return;
    }
    if (geteuid() == 0 && (status.st_uid != writers.owner() || status.st_gid != writers.group())) {
        static_cast<void>(fchown(descriptor, writers.owner(), writers.group()));
    } else if (status.st_gid != writers.group()) {
        static_cast<void>(fchown(descriptor, static_cast<uid_t>(-1), writers.group()));
    }
    if (fstat(descriptor, &status) == 0) {
        static_cast<void>(fchmod(descriptor, writers.lockMode(status.st_gid)));
    }
}

} // namespace

ProfileLock::~ProfileLock() {
    if (descriptor_ >= 0) {
        // Removed while still held: a writer waiting for this file finds it gone and makes anew.
        if (stillNames(descriptor_)) {
            unlinkat(folder_.descriptor(), name_.c_str(), 0);
        }
        ::close(descriptor_);
    }
}

bool ProfileLock::acquire(const FileLocation& target, const ProfileWriters& writers,
                          std::chrono::milliseconds wait) {
    folder_ = target.directory().duplicate();
    if (!folder_.valid()) {
        failure_ = ProfileFailure{errno, target.directoryPath()};
        return false;
    }
    name_ = lockNameOf(target.name(), SiblingName::limitIn(folder_.descriptor()));
    path_ = target.sibling(name_);
    const auto deadline = std::chrono::steady_clock::now() + wait;
    int cause = EWOULDBLOCK; // why a wait that ends in vain fails
    bool taken = false;      // the name was taken when this writer last looked
    // A lock file removed or replaced while this writer waited is no lock any more: start again
    // (L2).
    for (int round = 0;; ++round) {
        if (round > 0 && std::chrono::steady_clock::now() >= deadline) {
            return fail(cause);
        }
        const Made made = taken ? Made::Taken : create(writers);
        if (made != Made::Taken) {
            return made == Made::Held;
        }
        int descriptor = -1;
        const Found found = openExisting(writers, descriptor);
        taken = found == Found::Unopenable;
        switch (found) {
        case Found::Gone:
            continue;
        case Found::Foreign: // never waited for, written or removed (L3)
            return fail(EEXIST);
        case Found::Failed:
            return false;
        case Found::Unopenable:
            cause = EACCES;
            std::this_thread::sleep_for(pollInterval);
            continue;
        case Found::Opened:
            break;
        }
        if (!lockBefore(descriptor, deadline)) {
            ::close(descriptor);
            return false;
        }
        if (stillNames(descriptor)) {
            descriptor_ = descriptor;
            takeOver(target, writers);
            return true;
        }
        ::close(descriptor);
    }
}

bool ProfileLock::record(const ProfileTemporary::Record& temporary) {
    const std::string text = std::string(header) + "temporary " + std::to_string(temporary.device) +
                             " " + std::to_string(temporary.inode) + " " + temporary.unique + "\n";
    const ssize_t put = pwrite(descriptor_, text.data(), text.size(), 0);
    if (put != static_cast<ssize_t>(text.size())) {
        errno = put < 0 ? errno : ENOSPC;
        return false;
    }
    return ftruncate(descriptor_, static_cast<off_t>(text.size())) == 0;
}

std::string ProfileLock::lockNameOf(const std::string& targetName, std::size_t limit) {
    return SiblingName::of(targetName, ".lock", limit);
}

void ProfileLock::setWaitLimit(std::chrono::milliseconds limit) {
    waitLimitMs = limit.count();
}

std::chrono::milliseconds ProfileLock::waitLimit() {
    return std::chrono::milliseconds(waitLimitMs.load());
}

ProfileLock::Made ProfileLock::create(const ProfileWriters& writers) {
    int descriptor = -1;
    switch (UnnamedFile::make(folder_.descriptor(), S_IRUSR | S_IWUSR, descriptor)) {
    case UnnamedFile::Outcome::Made:
        return createUnnamed(descriptor, writers);
    case UnnamedFile::Outcome::Unsupported:
        return createNamed(writers);
    case UnnamedFile::Outcome::Failed:
        break;
    }
    fail(errno);
    return Made::Failed;
}

ProfileLock::Made ProfileLock::createUnnamed(int descriptor, const ProfileWriters& writers) {
    setUp(descriptor, writers);
    // No other process can reach the file yet: the lock is taken at once.
    if (flock(descriptor, LOCK_EX | LOCK_NB) == 0 &&
        UnnamedFile::link(descriptor, folder_.descriptor(), name_)) {
        descriptor_ = descriptor;
        return Made::Held;
    }
    const int error = errno;
    ::close(descriptor);
    if (error == EEXIST) {
        return Made::Taken;
    }
    fail(error);
    return Made::Failed;
}

ProfileLock::Made ProfileLock::createNamed(const ProfileWriters& writers) {
    constexpr int flags = O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
    const int descriptor = openat(folder_.descriptor(), name_.c_str(), flags, S_IRUSR | S_IWUSR);
    if (descriptor < 0) {
        if (errno == EEXIST) {
            return Made::Taken;
        }
        fail(errno);
        return Made::Failed;
    }
    setUp(descriptor, writers);
    // Another writer may have opened it first; then it is waited for as any existing lock file.
    if (flock(descriptor, LOCK_EX | LOCK_NB) == 0 && stillNames(descriptor)) {
        descriptor_ = descriptor;
        return Made::Held;
    }
    ::close(descriptor);
    return Made::Taken;
}

ProfileLock::Found ProfileLock::openExisting(const ProfileWriters& writers, int& descriptor) {
    struct stat named {};
    if (fstatat(folder_.descriptor(), name_.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0) {
        return errno == ENOENT ? Found::Gone : failed();
    }
    if (!S_ISREG(named.st_mode)) {
        return Found::Foreign;
    }
    constexpr int flags = O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    descriptor = openat(folder_.descriptor(), name_.c_str(), flags);
    if (descriptor < 0) {
        switch (errno) {
        case ENOENT:
            return Found::Gone;
        case EACCES:
        case EPERM:
            return writers.mayHaveMade(named.st_uid) ? Found::Unopenable : Found::Foreign;
        case ELOOP:
        case EISDIR:
            return Found::Foreign; // replaced by a link or a folder meanwhile
        default:
            return failed();
        }
    }
    const Found found = examine(descriptor, writers);
    if (found != Found::Opened) {
        ::close(descriptor);
        descriptor = -1;
    }
    return found;
}

ProfileLock::Found ProfileLock::examine(int descriptor, const ProfileWriters& writers) {
    struct stat held {};
    if (fstat(descriptor, &held) != 0) {
        return failed();
    }
    if (held.st_nlink == 0) {
        return Found::Gone;
    }
    return isLockFile(descriptor, held, writers) ? Found::Opened : Found::Foreign;
}

ProfileLock::Found ProfileLock::failed() {
    fail(errno);
    return Found::Failed;
}

bool ProfileLock::lockBefore(int descriptor, std::chrono::steady_clock::time_point deadline) {
    while (flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR) {
            continue;
        }
        if (errno != EWOULDBLOCK || std::chrono::steady_clock::now() >= deadline) {
            return fail(errno);
        }
        std::this_thread::sleep_for(pollInterval);
    }
    return true;
}

bool ProfileLock::stillNames(int descriptor) const {
    struct stat held {};
    struct stat named {};
    return fstat(descriptor, &held) == 0 && held.st_nlink > 0 &&
           fstatat(folder_.descriptor(), name_.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
           held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

void ProfileLock::takeOver(const FileLocation& target, const ProfileWriters& writers) {
    const std::string content = contentOf(descriptor_);
    std::string_view rest(content);
    if (rest.starts_with(header)) {
        rest.remove_prefix(header.size());
        for (std::size_t end = rest.find('\n'); end != rest.npos; end = rest.find('\n')) {
            ProfileTemporary::Record leftover;
            if (parseRecord(rest.substr(0, end), leftover)) {
                ProfileTemporary::removeLeftover(target, leftover, writers);
            }
            rest.remove_prefix(end + 1);
        }
    }
    static_cast<void>(ftruncate(descriptor_, 0));
    struct stat held {};
    if (fstat(descriptor_, &held) == 0 && (held.st_uid == geteuid() || geteuid() == 0)) {
        // Its bits follow the profile's as they are now.
        setUp(descriptor_, writers);
    }
}

bool ProfileLock::fail(int cause) {
    failure_ = ProfileFailure{cause, path_};
    return false;
}

} // namespace vos
