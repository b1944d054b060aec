// ScratchDirectory is a fresh temporary directory for one test, removed with everything in it
// when the object ends (even when the test took its owner's permissions away). Each test owns its
// own; no locking.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

class ScratchDirectory {
public:
    /// Makes a new directory below base (the system's temporary directory unless given); the
    /// name begins with prefix.
    explicit ScratchDirectory(
        const std::string& prefix = "quellon-",
        const std::filesystem::path& base = std::filesystem::temp_directory_path()) {
        std::string pattern = (base / (prefix + "XXXXXX")).string();
        if (mkdtemp(pattern.data()) == nullptr) {
            throw std::runtime_error("cannot make a temporary directory");
        }
        path_ = pattern;
    }
    ~ScratchDirectory() {
        std::error_code ignored;
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
        std::filesystem::remove_all(path_, ignored);
    }
    /// A scratch directory in memory where /dev/shm exists, so that saves (which flush to disk)
    /// stay cheap when a program makes very many of them.
    [[nodiscard]] static std::filesystem::path inMemoryBase() {
        return std::filesystem::is_directory("/dev/shm") ? std::filesystem::path("/dev/shm")
                                                         : std::filesystem::temp_directory_path();
    }
    ScratchDirectory(const ScratchDirectory&) = delete;
    ScratchDirectory& operator=(const ScratchDirectory&) = delete;

    [[nodiscard]] const std::filesystem::path& path() const { return path_; }
    /// Lets other users (an unprivileged child process) reach the files inside: read and search
    /// for group and others; the files' own bits decide the rest.
    void letOthersIn() const {
        using std::filesystem::perms;
        std::filesystem::permissions(path_, perms::owner_all | perms::group_read |
                                                perms::group_exec | perms::others_read |
                                                perms::others_exec);
    }

private:
    std::filesystem::path path_;
};
