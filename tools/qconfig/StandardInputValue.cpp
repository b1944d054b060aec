#include "tools/qconfig/StandardInputValue.hpp"

#include "tools/qconfig/CommandFailure.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace qconfig {

namespace {

/// How much one read asks for at least.
constexpr std::size_t chunkSize = 64 * 1024;

/// The bytes still to come from input when it is a regular file (at most limit + 1, enough to
/// tell that it passes the bound), or 0 when that cannot be known.
std::size_t expectedSize(int input, std::uint64_t limit) {
    struct stat status {};
    if (fstat(input, &status) != 0 || !S_ISREG(status.st_mode)) {
        return 0;
    }
    const off_t at = lseek(input, 0, SEEK_CUR);
    const auto left =
        static_cast<std::uint64_t>(std::max<off_t>(status.st_size - std::max<off_t>(at, 0), 0));
    return static_cast<std::size_t>(std::min(left, limit) + 1);
}

/// Throws when the bytes of text from start on hold a NUL byte or text passes limit.
void check(const std::string& text, std::size_t start, std::uint64_t limit) {
    const void* nul = std::memchr(text.data() + start, '\0', text.size() - start);
    if (nul != nullptr) {
        const auto at = static_cast<std::size_t>(static_cast<const char*>(nul) - text.data());
        throw CommandFailure(ExitStatus::Failure, "standard input holds a NUL byte (byte " +
                                                      std::to_string(at + 1) +
                                                      "), which no value can hold");
    }
    if (text.size() > limit) {
        throw CommandFailure(ExitStatus::Failure, "standard input passes " + std::to_string(limit) +
                                                      " bytes, the size of the largest profile");
    }
}

/// text without one final LF or CRLF.
void dropFinalNewline(std::string& text) {
    if (text.ends_with('\n')) {
        text.pop_back();
        if (text.ends_with('\r')) {
            text.pop_back();
        }
    }
}

} // namespace

std::string StandardInputValue::read(int input, std::uint64_t limit) {
    std::string text;
    text.reserve(expectedSize(input, limit));
    while (true) {
        const std::size_t had = text.size();
        // Within the capacity while there is some, so that a buffer reserved for a regular file
        // is never grown; otherwise resize() doubles it.
        const std::size_t free = text.capacity() - had;
        const std::size_t room = free > 0 ? std::min(chunkSize, free) : chunkSize;
        text.resize(had + room);
        const ssize_t got = ::read(input, text.data() + had, room);
        text.resize(had + (got > 0 ? static_cast<std::size_t>(got) : 0));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            break;
        }
        check(text, had, limit);
    }
    dropFinalNewline(text);
    return text;
}

} // namespace qconfig
