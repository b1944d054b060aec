// BatchInput reads the lines of a batch from a file descriptor and stops early when SIGINT or
// SIGTERM arrives, so that the batch can end at a line boundary and save what it applied. It
// checks each line while it reads it: a NUL byte or a line longer than the size bound ends the
// batch at once, so no input, however long, is held for more than one line of that bound. While
// it lives it catches those two signals (the handler only records which one came); at most one
// exists at a time. Owned by the batch runner; used by one thread, not locked.
#pragma once

#include <csignal>
#include <cstdint>
#include <optional>
#include <string>

namespace qconfig {

class BatchInput {
public:
    /// Reads from input, lines of at most limit bytes, and catches SIGINT and SIGTERM from now
    /// on, without SA_RESTART, so that a blocking system call of the batch returns; a signal that
    /// was ignored stays ignored.
    BatchInput(int input, std::uint64_t limit);
    /// Gives both signals back their former actions.
    ~BatchInput();
    BatchInput(const BatchInput&) = delete;
    BatchInput& operator=(const BatchInput&) = delete;

    /// The next line without its newline (the last one may lack it), or none at the end of the
    /// input, at a read error, or once a stop signal has arrived (even when lines are buffered).
    /// Waiting for input cannot miss a signal that arrives just before the wait. Throws a
    /// CommandFailure, and reads no further, as soon as the next line shows a NUL byte (status
    /// 2) or passes the limit (status 3); the lines before it are handed out first.
    [[nodiscard]] std::optional<std::string> nextLine();
    /// The signal that stopped the batch, or 0 when none has arrived.
    [[nodiscard]] int stopSignal() const;

private:
    /// The next complete line in the buffer, or none.
    [[nodiscard]] std::optional<std::string> takeLine();
    /// What is left in the buffer after the input ended, or none when nothing is.
    [[nodiscard]] std::optional<std::string> takeRest();
    /// Throws when the next line, of which the buffer holds everything up to end, shows a NUL
    /// byte between the place searched so far and end, or is longer than the limit.
    void check(std::size_t end) const;
    /// The next line, which ends at end, out of the buffer; the one after it begins at next.
    [[nodiscard]] std::string cut(std::size_t end, std::size_t next);
    /// Appends what the input holds to the buffer, waiting for it; false at the end of the
    /// input, at a read error or when a stop signal arrived.
    [[nodiscard]] bool fill();
    /// Waits until the input can be read without blocking; false when a stop signal arrived.
    [[nodiscard]] bool waitForInput() const;
    /// Drops the lines already handed out from the front of the buffer.
    void compact();

    const int input_;
    const std::uint64_t limit_;
    std::string buffer_;
    /// Where the next line begins in the buffer, and how far it has been searched for a newline.
    std::size_t start_ = 0;
    std::size_t searched_ = 0;
    bool ended_ = false;
    struct sigaction formerInterrupt_ {};
    struct sigaction formerTerminate_ {};
};

} // namespace qconfig
