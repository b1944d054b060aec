// The floor of the load workload: read the whole file into memory and count its lines with
// memchr. No parser can be faster than reading its input once.
//
// Usage: peer_memchr load <profile>
#include "bench/peers/PeerHarness.hpp"

#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

/// Reads the file and counts its line ends; -1 when it cannot be read.
long long countLines(const char* path) {
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    struct stat status {};
    if (fd < 0 || ::fstat(fd, &status) != 0) {
        return -1;
    }
    const auto size = static_cast<std::size_t>(status.st_size);
    std::unique_ptr<char[]> bytes(new char[size + 1]);
    std::size_t done = 0;
    while (done < size) {
        const ssize_t got = ::read(fd, bytes.get() + done, size - done);
        if (got <= 0) {
            break;
        }
        done += static_cast<std::size_t>(got);
    }
    ::close(fd);
    long long lines = 0;
    const char* end = bytes.get() + done;
    for (const char* p = bytes.get(); (p = static_cast<const char*>(std::memchr(p, '\n', end - p)));
         ++p) {
        ++lines;
    }
    return lines;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3 || std::string_view(argv[1]) != "load") {
        peers::usage(argv[0]);
    }
    const long long start = peers::nowNs();
    const long long lines = countLines(argv[2]);
    const long long elapsed = peers::nowNs() - start;
    if (lines < 0) {
        std::fprintf(stderr, "peer_memchr: cannot read %s\n", argv[2]);
        return 1;
    }
    peers::finish("value=" + std::to_string(elapsed) + " lines=" + std::to_string(lines));
}
