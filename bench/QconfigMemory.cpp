// Peak memory of qconfig commands, per file shape: for each shape a profile is generated in a
// fresh temporary directory, each command runs qconfig on it as a child process (standard output
// to /dev/null), and the child's peak resident set (the rusage of wait4) is reported with its
// ratio to the file's size, once whole and once above the peak of `get` on a tiny profile (the
// fixed cost of the program and its libraries). Commands that read a value from standard input
// (set --stdin, batch) are measured against the size of that input. Profiles named on the command
// line (for example those of bench/peers/gen_profile) are measured with get, list --all and
// list --all --format=json.
//
// Usage: qconfig_memory [--qconfig PROGRAM] [PROFILE...]
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr double megabyte = 1024.0 * 1024.0;

using Writer = std::function<void(std::FILE*)>;

/// One command of a shape: the words after "qconfig --file PROFILE", and what its standard
/// input holds (nothing when input is empty).
struct Run {
    std::vector<std::string> words;
    Writer input;
};

/// One file shape: its name, its writer and the commands run on it.
struct Shape {
    std::string name;
    Writer profile;
    std::vector<Run> runs;
};

/// Writes text count times.
void repeat(std::FILE* file, const std::string& text, std::size_t count) {
    for (std::size_t at = 0; at < count; ++at) {
        std::fwrite(text.data(), 1, text.size(), file);
    }
}

/// Writes bytes bytes of 'x' in blocks of 1 MiB.
void letters(std::FILE* file, std::size_t bytes) {
    const std::string block(1 << 20, 'x');
    for (std::size_t written = 0; written < bytes; written += block.size()) {
        std::fwrite(block.data(), 1, std::min(block.size(), bytes - written), file);
    }
}

constexpr std::size_t fiftyMegabytes = std::size_t{50} << 20;
constexpr std::size_t twoHundredMegabytes = std::size_t{200} << 20;

std::vector<Shape> shapes() {
    return {
        {"1,000,000 repeated [A] headers, then k=1",
         [](std::FILE* file) {
             repeat(file, "[A]\n", 1'000'000);
             std::fputs("k=1\n", file);
         },
         {{{"get", "A/k"}, {}}}},
        {"1,000,000 entries kN= in one section",
         [](std::FILE* file) {
             std::fputs("[A]\n", file);
             for (int entry = 0; entry < 1'000'000; ++entry) {
                 std::fprintf(file, "k%d=\n", entry);
             }
         },
         {{{"list", "--all"}, {}}, {{"list", "--all", "--format=json"}, {}}}},
        {"one value of 50 MB",
         [](std::FILE* file) {
             std::fputs("[A]\nv=", file);
             letters(file, fiftyMegabytes);
             std::fputs("\n", file);
         },
         {{{"list", "--all"}, {}}, {{"get", "A/v"}, {}}}},
        {"1,000,000 sections [n]",
         [](std::FILE* file) {
             for (int section = 0; section < 1'000'000; ++section) {
                 std::fprintf(file, "[%d]\n", section);
             }
         },
         {{{"get", "0/k"}, {}}, {{"list"}, {}}}},
        {"empty profile, 200 MB value on standard input",
         [](std::FILE*) {},
         {{{"set", "A/v", "--stdin"}, [](std::FILE* file) { letters(file, twoHundredMegabytes); }},
          {{"batch"},
           [](std::FILE* file) {
               std::fputs("set A/v ", file);
               letters(file, twoHundredMegabytes);
               std::fputs("\n", file);
           }}}},
    };
}

/// The size of the file at path, or -1.
long long sizeOf(const std::string& path) {
    struct stat status {};
    return stat(path.c_str(), &status) == 0 ? static_cast<long long>(status.st_size) : -1;
}

/// Runs qconfig --file profile with words, standard input from input (or /dev/null); answers
/// the child's peak resident set in bytes and its exit status.
std::pair<double, int> peakOf(const std::string& qconfig, const std::string& profile,
                              const std::vector<std::string>& words, const std::string& input) {
    std::vector<std::string> args{qconfig, "--file", profile};
    args.insert(args.end(), words.begin(), words.end());
    std::fflush(stdout);
    const pid_t child = fork();
    if (child == 0) {
        const int in = open(input.empty() ? "/dev/null" : input.c_str(), O_RDONLY);
        const int out = open("/dev/null", O_WRONLY);
        dup2(in, 0);
        dup2(out, 1);
        dup2(out, 2);
        std::vector<char*> argv;
        for (std::string& arg : args) {
            argv.push_back(arg.data());
        }
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    return {static_cast<double>(usage.ru_maxrss) * 1024.0,
            WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

/// Writes the text of writer to path.
void writeFile(const std::string& path, const Writer& writer) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        std::perror(path.c_str());
        std::exit(1);
    }
    writer(file);
    std::fclose(file);
}

/// The words as one text, for the report.
std::string joined(const std::vector<std::string>& words) {
    std::string text;
    for (const std::string& word : words) {
        text += (text.empty() ? "" : " ") + word;
    }
    return text;
}

/// Prints one line of the report: peak, ratio to size, ratio above the fixed cost.
void report(const std::string& shape, const std::vector<std::string>& words, double size,
            std::pair<double, int> peak, double fixed) {
    std::printf("%-46s %-28s %8.1f MB  peak %8.1f MB  %5.2f x  %5.2f x above fixed%s\n",
                shape.c_str(), joined(words).c_str(), size / megabyte, peak.first / megabyte,
                peak.first / size, (peak.first - fixed) / size,
                peak.second == 0 ? "" : ("  (status " + std::to_string(peak.second) + ")").c_str());
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    std::string qconfig = QCONFIG_PROGRAM;
    std::vector<std::string> files;
    for (int at = 1; at < argc; ++at) {
        if (std::strcmp(argv[at], "--qconfig") == 0 && at + 1 < argc) {
            qconfig = argv[++at];
        } else {
            files.emplace_back(argv[at]);
        }
    }
    std::string pattern =
        (std::filesystem::temp_directory_path() / "quellon-qconfig-memory-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        std::perror("mkdtemp");
        return 1;
    }
    const std::filesystem::path directory = pattern;
    const std::string profile = (directory / "shape.ini").string();
    const std::string input = (directory / "input").string();
    writeFile(profile, [](std::FILE* file) { std::fputs("[A]\nk=1\n", file); });
    const double fixed = peakOf(qconfig, profile, {"get", "A/k"}, "").first;
    std::printf("fixed cost (get on a 8-byte profile): peak %.1f MB\n", fixed / megabyte);
    for (const Shape& shape : shapes()) {
        for (const Run& run : shape.runs) {
            writeFile(profile, shape.profile);
            if (run.input) {
                writeFile(input, run.input);
            }
            const double size = static_cast<double>(run.input ? sizeOf(input) : sizeOf(profile));
            report(shape.name, run.words, size,
                   peakOf(qconfig, profile, run.words, run.input ? input : ""), fixed);
        }
    }
    std::filesystem::remove_all(directory);
    for (const std::string& path : files) {
        const std::string name = std::filesystem::path(path).filename().string();
        const auto size = static_cast<double>(sizeOf(path));
        for (const std::vector<std::string>& words : std::vector<std::vector<std::string>>{
                 {"--read-only", "get", "A/k"},
                 {"--read-only", "list", "--all"},
                 {"--read-only", "list", "--all", "--format=json"}}) {
            report(name, words, size, peakOf(qconfig, path, words, ""), fixed);
        }
    }
    return 0;
}
