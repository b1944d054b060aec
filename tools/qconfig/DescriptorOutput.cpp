/*
 * Collects output in a buffer and empties it to a descriptor when it is full or flushed, where the
 * first error recorded, by a write or from outside, stops all later writing.
 */
#include "tools/qconfig/DescriptorOutput.hpp"

#include <cerrno>
#include <unistd.h>

namespace qconfig {

void DescriptorOutput::fail(int error) {
    if (error_ == 0) {
        error_ = error;
    }
}

int DescriptorOutput::errorOf(const std::ostream& out) {
    const auto* buffer = dynamic_cast<const DescriptorOutput*>(out.rdbuf());
    return buffer == nullptr ? 0 : buffer->error();
}

void DescriptorOutput::failOn(std::ostream& out, int error) {
    if (auto* buffer = dynamic_cast<DescriptorOutput*>(out.rdbuf())) {
        buffer->fail(error);
    }
}

DescriptorOutput::int_type DescriptorOutput::overflow(int_type c) {
    if (!drain()) {
        return traits_type::eof();
    }
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
        *pptr() = traits_type::to_char_type(c);
        pbump(1);
    }
    // not_eof keeps a successful call with eof, which merely drains, from looking like a failure.
    return traits_type::not_eof(c);
}

int DescriptorOutput::sync() {
    return drain() ? 0 : -1;
}

bool DescriptorOutput::drain() {
    const char* at = pbase();
    while (error_ == 0 && at < pptr()) {
        // A write may take just part of the data, so the loop goes on from there; after EINTR it
        // tries the same bytes again.
        const ssize_t written = ::write(descriptor_, at, static_cast<std::size_t>(pptr() - at));
        if (written < 0 && errno != EINTR) {
            error_ = errno;
        } else if (written > 0) {
            at += written;
        }
    }
    // What could not be written is dropped: the output has failed for good.
    setp(buffer_.data(), buffer_.data() + buffer_.size());
    return error_ == 0;
}

} // namespace qconfig
