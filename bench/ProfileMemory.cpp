// Peak memory of opening a profile, per file shape: for each shape a profile is generated in a
// fresh temporary directory, opened read-only in a child process, and the growth of the child's
// peak resident set (getrusage) during open() is reported against the file size. The shapes are
// the ones whose per-line cost would show: line breaks only (after a header and one entry),
// comments only, one-byte entries, a million sections, one long line. Files named on the command
// line (for example profiles of bench/peers/gen_profile) are measured the same way.
//
// Usage: profile_memory [--megabytes N] [PROFILE...]    (N: size of the line shapes, default 100)
#include "quellon/profile/OProfile.hpp"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr std::size_t megabyte = std::size_t{1} << 20;

/// One file shape: its name and a writer that appends its text in pieces.
struct Shape {
    const char* name;
    std::function<void(std::FILE*, std::size_t)> write;
};

/// Writes the line text repeatedly until about bytes bytes are written.
void repeatLine(std::FILE* file, const std::string& line, std::size_t bytes) {
    std::string block;
    while (block.size() < megabyte) {
        block += line;
    }
    for (std::size_t written = 0; written < bytes; written += block.size()) {
        std::fwrite(block.data(), 1, block.size(), file);
    }
}

std::vector<Shape> shapes() {
    return {
        {"line breaks after a header and one entry",
         [](std::FILE* file, std::size_t bytes) {
             std::fputs("[Section]\nentry=value\n", file);
             repeatLine(file, "\n", bytes);
         }},
        {"comments only",
         [](std::FILE* file, std::size_t bytes) { repeatLine(file, ";\n", bytes); }},
        {"one-byte entries (a=)",
         [](std::FILE* file, std::size_t bytes) {
             std::fputs("[Section]\n", file);
             repeatLine(file, "a=\n", bytes);
         }},
        {"1,000,000 sections",
         [](std::FILE* file, std::size_t) {
             for (int section = 0; section < 1'000'000; ++section) {
                 std::fprintf(file, "[%d]\n", section);
             }
         }},
        {"one 100 MB line",
         [](std::FILE* file, std::size_t) {
             std::fputs("[Section]\nentry=", file);
             const std::string block(megabyte, 'x');
             for (int part = 0; part < 100; ++part) {
                 std::fwrite(block.data(), 1, block.size(), file);
             }
             std::fputs("\n", file);
         }},
    };
}

/// The process's peak resident set so far, in bytes.
std::size_t peakResident() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<std::size_t>(usage.ru_maxrss) * 1024;
}

/// Opens path in a child process and prints the growth of its peak resident set during open.
void measure(const std::string& label, const std::string& path) {
    struct stat status {};
    if (stat(path.c_str(), &status) != 0) {
        std::printf("%-44s cannot read %s\n", label.c_str(), path.c_str());
        return;
    }
    std::fflush(stdout);
    const pid_t child = fork();
    if (child == 0) {
        const std::size_t before = peakResident();
        vos::OProfile profile;
        const bool opened = profile.open(path.c_str(), vos::OProfile::TOption_ReadOnly);
        const std::size_t growth = peakResident() - before;
        const auto size = static_cast<double>(status.st_size);
        std::printf("%-44s %9.1f MB  peak %9.1f MB  %5.2f x the file%s\n", label.c_str(),
                    size / megabyte, static_cast<double>(growth) / megabyte,
                    static_cast<double>(growth) / size, opened ? "" : "  (open failed)");
        std::fflush(stdout);
        _exit(opened ? 0 : 1);
    }
    int result = 0;
    waitpid(child, &result, 0);
}

} // namespace

int main(int argc, char** argv) {
    std::size_t megabytes = 100;
    std::vector<std::string> files;
    for (int at = 1; at < argc; ++at) {
        if (std::strcmp(argv[at], "--megabytes") == 0 && at + 1 < argc) {
            megabytes = std::strtoull(argv[++at], nullptr, 10);
        } else {
            files.emplace_back(argv[at]);
        }
    }
    std::string pattern =
        (std::filesystem::temp_directory_path() / "quellon-memory-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        std::perror("mkdtemp");
        return 1;
    }
    const std::filesystem::path directory = pattern;
    for (const Shape& shape : shapes()) {
        const std::string path = (directory / "shape.ini").string();
        std::FILE* file = std::fopen(path.c_str(), "wb");
        if (file == nullptr) {
            std::perror(path.c_str());
            break;
        }
        shape.write(file, megabytes * megabyte);
        std::fclose(file);
        measure(shape.name, path);
        std::filesystem::remove(path);
    }
    std::filesystem::remove_all(directory);
    for (const std::string& path : files) {
        measure(std::filesystem::path(path).filename().string(), path);
    }
    return 0;
}
