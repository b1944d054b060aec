// OutputQueue is the text that qconfig's watch has yet to write to its standard output: lines are
// appended to it, and it writes only what the output takes without blocking, when the watch's
// loop finds the descriptor writable. A pipe or terminal is reopened non-blocking for that (its
// own open file, so the shared one keeps its flags); elsewhere each write is at most the size a
// writable pipe takes whole. So a reader that stalls never holds up the loop, and with it the
// stop signals. Owned by the watch command; used by one thread, not locked.
#pragma once

#include <string>
#include <string_view>

namespace qconfig {

class OutputQueue {
public:
    /// The queue of the output descriptor (which stays open).
    explicit OutputQueue(int descriptor);
    ~OutputQueue();
    OutputQueue(const OutputQueue&) = delete;
    OutputQueue& operator=(const OutputQueue&) = delete;

    /// The descriptor to poll: for POLLOUT while text waits, for POLLERR and POLLHUP always.
    [[nodiscard]] int descriptor() const { return writer_; }
    /// True while text waits to be written.
    [[nodiscard]] bool waiting() const { return !text_.empty(); }
    /// Appends text to what waits.
    void append(std::string_view text);
    /// Writes what the output takes now; false when the output is gone or failed.
    [[nodiscard]] bool writeSome();

private:
    const int descriptor_;
    int writer_;       // descriptor_, or its own non-blocking open file
    bool own_ = false; // writer_ was opened here
    std::string text_;
};

} // namespace qconfig
