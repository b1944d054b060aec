// DescriptorOutput is the stream buffer of qconfig's standard output: it writes to a file
// descriptor through a buffer of its own and keeps the errno of the first write that failed, so
// that a failure names its cause (no space left on device, a reader that went away) and a
// read-only command can end quietly when its reader stopped reading. main() owns the one of
// standard output; used by one thread, not locked.
#pragma once

#include <array>
#include <ostream>
#include <streambuf>

namespace qconfig {

class DescriptorOutput : public std::streambuf {
public:
    /// A buffer writing to descriptor, which stays open.
    explicit DescriptorOutput(int descriptor)
        : descriptor_(descriptor) {
        setp(buffer_.data(), buffer_.data() + buffer_.size());
    }
    DescriptorOutput(const DescriptorOutput&) = delete;
    DescriptorOutput& operator=(const DescriptorOutput&) = delete;
    ~DescriptorOutput() override { sync(); }

    /// The errno of the first failed write, or 0.
    [[nodiscard]] int error() const { return error_; }
    /// Records error as the failure of the output when none is recorded yet (for a writer that
    /// bypasses the buffer, such as watch).
    void fail(int error);

    /// The error of out's buffer when it is a DescriptorOutput, otherwise 0.
    [[nodiscard]] static int errorOf(const std::ostream& out);
    /// fail(error) on out's buffer when it is a DescriptorOutput.
    static void failOn(std::ostream& out, int error);

protected:
    int_type overflow(int_type c) override;
    int sync() override;

private:
    /// Writes what the buffer holds; false once a write failed.
    bool drain();

    const int descriptor_;
    int error_ = 0;
    /// Left uninitialised: only what was put is ever written, and clearing 64 KiB costs more
    /// than the rest of a short command's output.
    std::array<char, 65536> buffer_;
};

} // namespace qconfig
