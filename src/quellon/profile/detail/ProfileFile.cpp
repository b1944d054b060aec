/*
 * Loads a profile into memory and swaps in new content by renaming a finished temporary file over
 * it. open() resolves the folder first, and open() and refresh() then both go through openPath()
 * and adopt(), which checks, reads and holds the file. A save goes through writeAndRename(), which
 * copies its access bits from the held file and then holds the new one. Every change of the held
 * file passes through hold(), so descriptor_ and identity_ change together, and later comparisons
 * depend on that pair. Failing steps end in fail(), which mostly takes the cause from errno, so
 * errno must survive until then.
 */
#include "quellon/profile/detail/ProfileFile.hpp"

#include "quellon/profile/detail/HugePages.hpp"
#include "quellon/profile/detail/ProfileLock.hpp"
#include "quellon/profile/detail/ProfileTemporary.hpp"

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vos {

namespace {

std::atomic<std::uint64_t> sizeLimitBytes{ProfileFile::defaultSizeLimit};

/// The identity fields of a file's status.
template <typename Identity>
Identity identityOf(const struct stat& status) {
    // A template because ProfileFile::Identity is private and cannot be named here; the members
    // pass it in as the argument.
    return Identity{
        static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino),
        static_cast<std::int64_t>(status.st_size), static_cast<std::int64_t>(status.st_mtim.tv_sec),
        static_cast<std::int64_t>(status.st_mtim.tv_nsec)};
}

/// Reads size bytes from the start of descriptor into text; count holds the bytes read, fewer
/// when the file ended early. False on a read error.
bool readAll(int descriptor, std::size_t size, std::unique_ptr<char[]>& text, std::size_t& count) {
    // An empty file still gets a one-byte buffer, so text is not null after a successful read. The
    // bytes are left uninitialised, so those past count must not be used.
    text = std::make_unique_for_overwrite<char[]>(size == 0 ? 1 : size);
    HugePages::advise(text.get(), size);
    count = 0;
    while (count < size) {
        const ssize_t got =
            pread(descriptor, text.get() + count, size - count, static_cast<off_t>(count));
        // The file shrank after its size was taken. With size 100 and an end at 60, count stays 60
        // and the read still succeeds.
        if (got == 0) {
            break;
        }
        if (got < 0 && errno != EINTR) {
            return false;
        }
        // An interrupted read (got is -1 with EINTR) adds nothing, so the loop retries at the same
        // offset.
        count += got > 0 ? static_cast<std::size_t>(got) : 0;
    }
    return true;
}

/// Gives descriptor the permission bits of model and, where allowed, its owner and group.
bool copyAccess(int descriptor, const struct stat& model) {
    if (fchmod(descriptor, model.st_mode & 07777) != 0) {
        return false;
    }
    if (model.st_uid != geteuid() || model.st_gid != getegid()) {
        // Only a privileged writer may hand the file to another owner; others keep their own
        // and give it the profile's group when they are a member of it.
        if (fchown(descriptor, model.st_uid, model.st_gid) != 0) {
            static_cast<void>(fchown(descriptor, static_cast<uid_t>(-1), model.st_gid));
            // The owner could not be carried over, so the set-user-ID, set-group-ID and sticky
            // bits are dropped, as they would now act for a different owner: 04755 becomes 0755.
            return fchmod(descriptor, model.st_mode & 0777) == 0;
        }
    }
    return true;
}

/// Writes the content to the new file descriptor and flushes it to disk; size is then its size.
/// False with errno set on a failure, EFBIG when the content passes the size limit.
bool fill(int descriptor, const struct stat& model, const ProfileFile::Content& content,
          std::size_t& size) {
    if (!copyAccess(descriptor, model)) {
        return false;
    }
    FileSink sink(descriptor);
    content(sink);
    if (!sink.finish()) {
        return false;
    }
    size = sink.size();
    // Checked once the content is written, because the size is known only then. A file of exactly
    // the limit passes.
    if (size > ProfileFile::sizeLimit()) {
        errno = EFBIG;
        return false;
    }
    // Must come before the rename; otherwise a crash could leave the profile's name on a file
    // whose data had not reached the disk.
    return fsync(descriptor) == 0;
}

} // namespace

ProfileFile::ProfileFile(std::string path)
    : path_(std::move(path)) {}

ProfileFile::~ProfileFile() {
    if (descriptor_ >= 0) {
        ::close(descriptor_);
    }
}

bool ProfileFile::open(bool create, std::unique_ptr<char[]>& text, std::size_t& size) {
    location_ = FileLocation::of(path_);
    if (!location_.valid()) {
        return fail(path_);
    }
    const int descriptor = openPath(create);
    if (descriptor < 0) {
        return false;
    }
    if (!adopt(descriptor, text, size)) {
        ::close(descriptor);
        return false;
    }
    return true;
}

bool ProfileFile::changedOnDisk() const {
    struct stat named {};
    if (!location_.status(named)) {
        return false;
    }
    Identity held{};
    return identityOf<Identity>(named) != identity_ || !identify(descriptor_, held) ||
           held != identity_;
}

bool ProfileFile::refresh(bool create, std::unique_ptr<char[]>& text, std::size_t& size,
                          bool& fresh) {
    fresh = false;
    const int descriptor = openPath(create);
    if (descriptor < 0) {
        return false;
    }
    Identity current{};
    // When the identity matches, text and size stay untouched and fresh stays false. If identify()
    // fails, adopt() examines the descriptor again and records the cause.
    if (identify(descriptor, current) && current == identity_) {
        ::close(descriptor);
        return true;
    }
    if (!adopt(descriptor, text, size)) {
        ::close(descriptor);
        return false;
    }
    fresh = true;
    return true;
}

FileLocation ProfileFile::target() {
    FileLocation resolved = location_.resolved();
    if (!resolved.valid()) {
        fail(path_);
    }
    return resolved;
}

bool ProfileFile::currentStatus(const FileLocation& target, struct stat& status) {
    if (target.status(status) || (errno == ENOENT && fstat(descriptor_, &status) == 0)) {
        return true;
    }
    return fail(target.path());
}

bool ProfileFile::mayWrite(const FileLocation& target) {
    // The rename of a save needs only the folder's permission; the file's own decides.
    if (target.accessible(W_OK) || errno == ENOENT) {
        return true;
    }
    return fail(target.path());
}

bool ProfileFile::replace(const FileLocation& target, const Content& content, std::size_t& size,
                          ProfileLock& lock) {
    if (!writeAndRename(target, content, size, lock)) {
        return false;
    }
    // The new file is already in place and held here, so a false from this step does not mean that
    // the old content is still there.
    return target.directory().sync() || fail(target.directoryPath());
}

void ProfileFile::setSizeLimit(std::uint64_t limit) {
    sizeLimitBytes = limit;
}

std::uint64_t ProfileFile::sizeLimit() {
    return sizeLimitBytes.load();
}

int ProfileFile::openPath(bool create) {
    // O_NONBLOCK keeps the open from hanging on a FIFO without a writer; adopt() then refuses it
    // as no regular file.
    const int flags = O_RDONLY | O_CLOEXEC | O_NONBLOCK | (create ? O_CREAT : 0);
    const int descriptor =
        openat(location_.directory().descriptor(), location_.name().c_str(), flags, 0666);
    if (descriptor < 0) {
        fail(path_);
    }
    return descriptor;
}

bool ProfileFile::adopt(int descriptor, std::unique_ptr<char[]>& text, std::size_t& size) {
    struct stat status {};
    if (fstat(descriptor, &status) != 0) {
        return fail(path_);
    }
    if (!S_ISREG(status.st_mode)) {
        // The code is given explicitly because the fstat() succeeded and errno says nothing about
        // this refusal.
        return fail(S_ISDIR(status.st_mode) ? EISDIR : EINVAL, path_);
    }
    // Refused before readAll() allocates a buffer of that size.
    if (static_cast<std::uint64_t>(status.st_size) > sizeLimit()) {
        return fail(EFBIG, path_);
    }
    if (!readAll(descriptor, static_cast<std::size_t>(status.st_size), text, size)) {
        return fail(path_);
    }
    // The identity was taken before the read, so a change made during the read shows up as a
    // difference at the next comparison instead of passing as already read.
    hold(descriptor, identityOf<Identity>(status));
    return true;
}

bool ProfileFile::writeAndRename(const FileLocation& target, const Content& content,
                                 std::size_t& size, ProfileLock& lock) {
    struct stat model {};
    if (fstat(descriptor_, &model) != 0) {
        return fail(path_);
    }
    ProfileTemporary temporary(target, lock);
    if (!temporary.create() || !fill(temporary.descriptor(), model, content, size) ||
        !temporary.name()) {
        return errno == EFBIG ? fail(EFBIG, path_) : fail(target.path());
    }
    // The file is held through a read-only descriptor of its own, never the writer's.
    const int reader =
        openat(target.directory().descriptor(), temporary.fileName().c_str(), O_RDONLY | O_CLOEXEC);
    Identity identity{};
    // The rename comes last, so a failure before it leaves the target and the held file as they
    // were. A rename keeps device, inode, size and modification time, so the identity taken before
    // it still matches afterwards.
    if (reader < 0 || !identify(reader, identity) || !temporary.renameOverTarget()) {
        // Saved first because close() may overwrite errno.
        const int error = errno;
        if (reader >= 0) {
            ::close(reader);
        }
        return fail(error, target.path());
    }
    hold(reader, identity);
    return true;
}

bool ProfileFile::identify(int descriptor, Identity& identity) {
    struct stat status {};
    if (descriptor < 0 || fstat(descriptor, &status) != 0) {
        return false;
    }
    identity = identityOf<Identity>(status);
    return true;
}

void ProfileFile::hold(int descriptor, const Identity& identity) {
    // Closing the previous file lets its inode number be reused, which is harmless once identity_
    // describes the new one.
    if (descriptor_ >= 0 && descriptor_ != descriptor) {
        ::close(descriptor_);
    }
    descriptor_ = descriptor;
    identity_ = identity;
}

bool ProfileFile::fail(const std::string& path) {
    return fail(errno, path);
}

bool ProfileFile::fail(int error, const std::string& path) {
    // Replaces the whole record, so rule goes back to none and nothing of an earlier failure
    // remains.
    failure_ = ProfileFailure{error, path};
    return false;
}

} // namespace vos
