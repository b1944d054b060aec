// StandardInputValue reads the value of set --stdin from a file descriptor and checks it while it
// reads, so that no input costs more than the largest value a profile can hold: it stops at the
// first NUL byte, which no value can hold, and as soon as the input passes the size bound. The
// bytes go into one buffer that becomes the value (reserved whole for a regular file, grown by
// doubling otherwise). No state; any thread.
#pragma once

#include <cstdint>
#include <string>

namespace qconfig {

class StandardInputValue {
public:
    StandardInputValue() = delete;

    /// Everything readable from input, without one final newline (LF or CRLF). Throws a
    /// CommandFailure with status 3 at the first NUL byte, or once more than limit bytes have
    /// come, without reading further.
    [[nodiscard]] static std::string read(int input, std::uint64_t limit);
};

} // namespace qconfig
