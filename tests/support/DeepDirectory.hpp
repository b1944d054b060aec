// DeepDirectory is a chain of directories below a base directory whose full path is longer than
// the kernel takes in one call (PATH_MAX), each part well within NAME_MAX. It is made one part at a
// time with mkdirat and openat, as no call can name it whole, and its files are written, read and
// listed the same way. The tree stays for the owner of the base (a ScratchDirectory) to remove.
// Owned by one test; not locked.
#pragma once

#include <algorithm>
#include <cerrno>
#include <climits>
#include <dirent.h>
#include <fcntl.h>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

class DeepDirectory {
public:
    /// Makes the chain below base until its path is at least length bytes long.
    explicit DeepDirectory(const std::string& base, std::size_t length = PATH_MAX + 1024)
        : path_(base)
        , descriptor_(open(base.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
        const std::string part(200, 'd');
        while (descriptor_ >= 0 && path_.size() < length) {
            const int next = mkdirat(descriptor_, part.c_str(), 0755) == 0
                                 ? openat(descriptor_, part.c_str(), O_RDONLY | O_DIRECTORY)
                                 : -1;
            close(descriptor_);
            descriptor_ = next;
            path_ += "/" + part;
        }
        if (descriptor_ < 0) {
            throw std::runtime_error("cannot make the deep directory");
        }
    }
    ~DeepDirectory() { close(descriptor_); }
    DeepDirectory(const DeepDirectory&) = delete;
    DeepDirectory& operator=(const DeepDirectory&) = delete;

    /// The deepest directory's absolute path (too long for the kernel to take).
    [[nodiscard]] const std::string& path() const { return path_; }
    /// The deepest directory, open.
    [[nodiscard]] int descriptor() const { return descriptor_; }

    /// Makes the file name in the deepest directory hold exactly bytes.
    void writeFile(const std::string& name, const std::string& bytes) const {
        const int file = openat(descriptor_, name.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (file < 0 || write(file, bytes.data(), bytes.size()) != ssize_t(bytes.size())) {
            throw std::runtime_error("cannot write " + name);
        }
        close(file);
    }
    /// The bytes of the file name in the deepest directory, or "<missing>".
    [[nodiscard]] std::string readFile(const std::string& name) const {
        const int file = openat(descriptor_, name.c_str(), O_RDONLY);
        if (file < 0) {
            return "<missing>";
        }
        std::string bytes;
        char buffer[4096];
        for (ssize_t got; (got = read(file, buffer, sizeof buffer)) > 0;) {
            bytes.append(buffer, static_cast<std::size_t>(got));
        }
        close(file);
        return bytes;
    }
    /// The names in the deepest directory, sorted, joined by "|".
    [[nodiscard]] std::string list() const {
        DIR* folder = fdopendir(openat(descriptor_, ".", O_RDONLY | O_DIRECTORY));
        std::vector<std::string> names;
        while (const dirent* item = folder ? readdir(folder) : nullptr) {
            const std::string name = item->d_name;
            if (name != "." && name != "..") {
                names.push_back(name);
            }
        }
        if (folder) {
            closedir(folder);
        }
        std::sort(names.begin(), names.end());
        std::string joined;
        for (const std::string& name : names) {
            joined += (joined.empty() ? "" : "|") + name;
        }
        return joined;
    }

private:
    std::string path_;
    int descriptor_;
};
