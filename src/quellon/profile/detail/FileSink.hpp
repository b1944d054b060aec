// FileSink writes the bytes of a save to a file descriptor in the order they come, gathering short
// pieces (the lines of a run that a removal filters) into one buffer so that they cost no system
// call each, and writing long pieces (the unchanged spans of the text, a long value) straight from
// where they lie, so that a save needs no copy of the whole file. Made on the stack by ProfileFile
// for one save; not locked.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace vos {

class FileSink {
public:
    /// A sink that writes to descriptor, which the caller keeps open.
    explicit FileSink(int descriptor)
        : descriptor_(descriptor) {}
    FileSink(const FileSink&) = delete;
    FileSink& operator=(const FileSink&) = delete;

    /// Writes bytes after those put before; false once a write failed (errno tells why).
    bool put(std::string_view bytes);
    /// Writes what the buffer still holds; false when that or an earlier write failed.
    [[nodiscard]] bool finish() { return flushBuffer(); }
    /// Bytes put so far.
    [[nodiscard]] std::size_t size() const { return size_; }

private:
    static constexpr std::size_t BufferSize = 64 * 1024;

    bool flushBuffer();
    /// Writes all of bytes to the descriptor; false on an error.
    bool writeAll(std::string_view bytes);

    int descriptor_;
    bool failed_ = false;
    std::size_t used_ = 0;
    std::size_t size_ = 0;
    std::array<char, BufferSize> buffer_;
};

} // namespace vos
