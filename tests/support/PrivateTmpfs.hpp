// PrivateTmpfs mounts a small tmpfs on an empty directory, inside a mount namespace of this
// process alone, so that tests can run out of disk space or turn a directory read-only even as
// root. Mounting needs the privilege to make a mount namespace; without it mounted() is false and
// failure() says why. Owned by one test; not locked.
#pragma once

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sched.h>
#include <string>
#include <sys/mount.h>
#include <unistd.h>

class PrivateTmpfs {
public:
    /// Mounts a tmpfs of size bytes (a multiple of the page size) on directory, made if missing.
    PrivateTmpfs(const std::filesystem::path& directory, std::size_t size)
        : directory_(directory)
        , size_(size)
        , options_("size=" + std::to_string(size) + ",mode=0755") {
        std::filesystem::create_directories(directory_);
        if (!enterPrivateNamespace()) {
            return;
        }
        if (mount("tmpfs", directory_.c_str(), "tmpfs", 0, options_.c_str()) != 0) {
            failure_ = std::string("cannot mount a tmpfs: ") + std::strerror(errno);
            return;
        }
        mounted_ = true;
    }
    ~PrivateTmpfs() {
        if (mounted_) {
            umount2(directory_.c_str(), MNT_DETACH);
        }
    }
    PrivateTmpfs(const PrivateTmpfs&) = delete;
    PrivateTmpfs& operator=(const PrivateTmpfs&) = delete;

    [[nodiscard]] bool mounted() const { return mounted_; }
    [[nodiscard]] const std::string& failure() const { return failure_; }
    /// Makes the file system read-only or writable again; false when the kernel refuses.
    [[nodiscard]] bool setReadOnly(bool readOnly) {
        const unsigned long flags = MS_REMOUNT | (readOnly ? MS_RDONLY : 0);
        return mount("tmpfs", directory_.c_str(), "tmpfs", flags, options_.c_str()) == 0;
    }

    /// Writes to a new file at path on this file system until it has no room left; true when it
    /// filled up.
    [[nodiscard]] bool fillUp(const std::filesystem::path& path) const {
        const int descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        const std::string block(4096, 'f');
        bool full = false;
        for (std::size_t written = 0; descriptor >= 0 && !full && written <= size_;
             written += block.size()) {
            full = write(descriptor, block.data(), block.size()) < 0 && errno == ENOSPC;
        }
        if (descriptor >= 0) {
            ::close(descriptor);
        }
        return full;
    }

private:
    /// Moves this process into a mount namespace of its own (once), whose mounts nobody else
    /// sees; false, with failure_ set, when that is not allowed.
    bool enterPrivateNamespace() {
        static const int error = [] {
            if (unshare(CLONE_NEWNS) != 0 ||
                mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
                return errno;
            }
            return 0;
        }();
        if (error != 0) {
            failure_ = std::string("cannot make a private mount namespace (needs root): ") +
                       std::strerror(error);
        }
        return error == 0;
    }

    std::filesystem::path directory_;
    std::size_t size_;
    std::string options_;
    std::string failure_;
    bool mounted_ = false;
};
