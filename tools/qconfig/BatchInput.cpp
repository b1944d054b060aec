#include "tools/qconfig/BatchInput.hpp"

#include "tools/qconfig/CommandFailure.hpp"

#include <cerrno>
#include <cstring>
#include <poll.h>
#include <unistd.h>

namespace qconfig {

namespace {

/// How much one read asks for.
constexpr std::size_t chunkSize = 64 * 1024;

/// The stop signal that arrived, or 0. Written by the handler only, read by the batch.
volatile std::sig_atomic_t caughtSignal = 0;

/// The handler of SIGINT and SIGTERM: records the signal, nothing else (async-signal-safe).
void recordStopSignal(int signal) {
    caughtSignal = signal;
}

/// Catches signal with recordStopSignal unless it is ignored; former receives the old action.
void catchSignal(int signal, struct sigaction& former) {
    sigaction(signal, nullptr, &former);
    if ((former.sa_flags & SA_SIGINFO) == 0 && former.sa_handler == SIG_IGN) {
        return;
    }
    struct sigaction action {};
    action.sa_handler = recordStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0; // no SA_RESTART: a blocking read or write returns with EINTR
    sigaction(signal, &action, nullptr);
}

} // namespace

BatchInput::BatchInput(int input, std::uint64_t limit)
    : input_(input)
    , limit_(limit) {
    caughtSignal = 0;
    catchSignal(SIGINT, formerInterrupt_);
    catchSignal(SIGTERM, formerTerminate_);
}

BatchInput::~BatchInput() {
    sigaction(SIGINT, &formerInterrupt_, nullptr);
    sigaction(SIGTERM, &formerTerminate_, nullptr);
}

std::optional<std::string> BatchInput::nextLine() {
    while (caughtSignal == 0) {
        if (std::optional<std::string> line = takeLine()) {
            return line;
        }
        if (ended_) {
            return takeRest();
        }
        ended_ = !fill();
    }
    return std::nullopt;
}

int BatchInput::stopSignal() const {
    return caughtSignal;
}

std::optional<std::string> BatchInput::takeLine() {
    const std::size_t found = buffer_.find('\n', searched_);
    const std::size_t end = found == std::string::npos ? buffer_.size() : found;
    check(end);
    searched_ = end;
    if (found == std::string::npos) {
        return std::nullopt;
    }
    return cut(end, end + 1);
}

std::optional<std::string> BatchInput::takeRest() {
    if (start_ == buffer_.size()) {
        return std::nullopt;
    }
    return cut(buffer_.size(), buffer_.size());
}

void BatchInput::check(std::size_t end) const {
    const void* nul = std::memchr(buffer_.data() + searched_, '\0', end - searched_);
    if (nul != nullptr) {
        const auto at = static_cast<std::size_t>(static_cast<const char*>(nul) - buffer_.data());
        throw CommandFailure(ExitStatus::Usage, "a batch line cannot hold a NUL byte (byte " +
                                                    std::to_string(at - start_ + 1) +
                                                    "); the batch stops here");
    }
    if (end - start_ > limit_) {
        throw CommandFailure(ExitStatus::Failure,
                             "a batch line passes " + std::to_string(limit_) +
                                 " bytes, the size of the largest profile; the batch stops here");
    }
}

std::string BatchInput::cut(std::size_t end, std::size_t next) {
    std::string line;
    if (end - start_ > buffer_.size() - next) {
        // A line longer than what follows it is moved out of the buffer, and the rest copied
        // back, so that a long value is never held twice.
        std::string rest = buffer_.substr(next);
        line = std::move(buffer_);
        line.resize(end);
        line.erase(0, start_);
        buffer_ = std::move(rest);
        start_ = searched_ = 0;
        return line;
    }
    line = buffer_.substr(start_, end - start_);
    start_ = searched_ = next;
    return line;
}

bool BatchInput::fill() {
    compact();
    while (waitForInput()) {
        const std::size_t had = buffer_.size();
        buffer_.resize(had + chunkSize);
        const ssize_t got = read(input_, buffer_.data() + had, chunkSize);
        buffer_.resize(had + (got > 0 ? static_cast<std::size_t>(got) : 0));
        if (got > 0) {
            return true;
        }
        if (got == 0 || (errno != EINTR && errno != EAGAIN)) {
            return false;
        }
    }
    return false;
}

bool BatchInput::waitForInput() const {
    sigset_t stops;
    sigemptyset(&stops);
    sigaddset(&stops, SIGINT);
    sigaddset(&stops, SIGTERM);
    sigset_t former;
    sigprocmask(SIG_BLOCK, &stops, &former);
    // A stop signal that comes after the check below stays pending until ppoll lets it in, and
    // then ends the wait: none can slip in between the check and the wait.
    int ready = -1;
    while (caughtSignal == 0 && ready < 0) {
        pollfd watched{input_, POLLIN, 0};
        ready = ppoll(&watched, 1, nullptr, &former);
        if (ready < 0 && errno != EINTR) {
            break;
        }
    }
    sigprocmask(SIG_SETMASK, &former, nullptr);
    return ready > 0 && caughtSignal == 0;
}

void BatchInput::compact() {
    buffer_.erase(0, start_);
    searched_ -= start_;
    start_ = 0;
}

} // namespace qconfig
