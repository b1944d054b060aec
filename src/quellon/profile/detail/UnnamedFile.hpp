// UnnamedFile makes a file without a name in a folder (O_TMPFILE), to be written or set up while
// no other process can see it, and links it into the folder under a name when it is complete, so
// that it appears whole or not at all; a process killed before the link leaves nothing. Its one
// setting (whether unnamed files are used at all) is atomic and shared by every thread.
#pragma once

#include <string>

namespace vos {

class UnnamedFile {
public:
    UnnamedFile() = delete;

    enum class Outcome {
        Made,        ///< the descriptor is open for reading and writing
        Unsupported, ///< the file system, or a system without /proc, cannot make or link one
        Failed,      ///< another error; errno tells which
    };

    /// Makes an unnamed regular file with the permission bits mode (before the umask) in the
    /// folder open as folder; on Made, descriptor is its open descriptor, otherwise -1.
    [[nodiscard]] static Outcome make(int folder, unsigned mode, int& descriptor);
    /// Gives the unnamed file open as descriptor the name in folder; false with errno set
    /// (EEXIST: the name is taken; nothing is replaced).
    [[nodiscard]] static bool link(int descriptor, int folder, const std::string& name);
    /// Whether make() uses unnamed files where the system has them (true by default); tests turn
    /// it off to take the way of file systems without them.
    static void setEnabled(bool enabled);
};

} // namespace vos
