// Speed and memory of the profile component on generated profiles of 1, 10 and 100 MB (sections
// of 25 entries of about 200 bytes, a comment per section, fixed seed), each figure next to a
// baseline measured in the same run:
// - Open: open() against reading the file and counting its lines with memchr (counter "ratio"),
//   and the heap the profile takes through operator new at its peak and once open, against the
//   file size (the name indexes come from calloc and are not in it; profile_memory reports the
//   resident memory of open, indexes included).
// - ReadString: 1,000,000 random reads, 10% of them of missing entries (counter "per_read");
//   hot:1 reads only 16 different entries, so that the figure holds no cache misses.
// - WriteFlush: 500 random writes and flush() against one write() of the same bytes plus fsync.
#include "quellon/profile/OProfile.hpp"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <malloc.h>
#include <map>
#include <new>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

// Heap accounting for the memory figures: every allocation of the process passes through here.
namespace {

std::atomic<std::size_t> heapInUse{0};
std::atomic<std::size_t> heapPeak{0};

void* allocate(std::size_t size) {
    void* block = std::malloc(size == 0 ? 1 : size);
    if (block == nullptr) {
        throw std::bad_alloc();
    }
    const std::size_t now = heapInUse += malloc_usable_size(block);
    std::size_t peak = heapPeak.load();
    while (now > peak && !heapPeak.compare_exchange_weak(peak, now)) {
    }
    return block;
}

void release(void* block) {
    if (block != nullptr) {
        heapInUse -= malloc_usable_size(block);
        std::free(block);
    }
}

} // namespace

void* operator new(std::size_t size) {
    return allocate(size);
}
void* operator new[](std::size_t size) {
    return allocate(size);
}
void operator delete(void* block) noexcept {
    release(block);
}
void operator delete[](void* block) noexcept {
    release(block);
}
void operator delete(void* block, std::size_t) noexcept {
    release(block);
}
void operator delete[](void* block, std::size_t) noexcept {
    release(block);
}

namespace {

constexpr std::size_t megabyte = 1 << 20;
constexpr int entriesPerSection = 25;

/// A generated profile on disk and the names of its entries; the file goes with it.
struct Generated {
    Generated() = default;
    Generated(const Generated&) = delete;
    Generated& operator=(const Generated&) = delete;
    ~Generated() {
        if (!path.empty()) {
            std::filesystem::remove(path);
        }
    }

    std::string path;
    std::size_t size = 0;
    std::vector<std::pair<std::string, std::string>> entries; // section, entry
};

std::string randomWord(std::mt19937_64& random, std::size_t length) {
    static constexpr char letters[] =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::string word(length, ' ');
    for (char& c : word) {
        c = letters[random() % (sizeof letters - 1)];
    }
    return word;
}

/// Writes a profile of about megabytes MB into the temporary directory, once per size and run.
const Generated& generated(std::size_t megabytes) {
    static std::map<std::size_t, Generated> made;
    Generated& profile = made[megabytes];
    if (!profile.path.empty()) {
        return profile;
    }
    std::mt19937_64 random(20240607 + megabytes);
    std::string text;
    text.reserve(megabytes * megabyte + 4096);
    for (int section = 0; text.size() < megabytes * megabyte; ++section) {
        const std::string name = "Section-" + std::to_string(section) + "-" + randomWord(random, 6);
        text += "; settings of " + name + "\n[" + name + "]\n";
        for (int entry = 0; entry < entriesPerSection; ++entry) {
            const std::string key = randomWord(random, 6 + random() % 14) + std::to_string(entry);
            text += key + " = " + randomWord(random, 150 + random() % 60) + "\n";
            profile.entries.emplace_back(name, key);
        }
        text += "\n";
    }
    profile.path = (std::filesystem::temp_directory_path() /
                    ("quellon-bench-" + std::to_string(megabytes) + "mb.ini"))
                       .string();
    std::ofstream(profile.path, std::ios::binary | std::ios::trunc) << text;
    profile.size = text.size();
    return profile;
}

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

/// Reads the file whole into a buffer and counts its lines with memchr: the floor of open().
std::size_t countLines(const std::string& path) {
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    const auto size = static_cast<std::size_t>(lseek(descriptor, 0, SEEK_END));
    std::unique_ptr<char[]> text(new char[size]);
    std::size_t got = 0;
    while (got < size) {
        const ssize_t count =
            pread(descriptor, text.get() + got, size - got, static_cast<off_t>(got));
        if (count <= 0) {
            break;
        }
        got += static_cast<std::size_t>(count);
    }
    ::close(descriptor);
    std::size_t lines = 0;
    for (const char* at = text.get();
         (at = static_cast<const char*>(std::memchr(at, '\n', text.get() + got - at))) != nullptr;
         ++at) {
        ++lines;
    }
    return lines;
}

void Open(benchmark::State& state) {
    const Generated& profile = generated(static_cast<std::size_t>(state.range(0)));
    double openSeconds = 0;
    double baselineSeconds = 0;
    std::size_t peak = 0;
    std::size_t held = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(countLines(profile.path));
        baselineSeconds += secondsSince(start);

        auto* opened = new vos::OProfile;
        const std::size_t before = heapInUse.load();
        heapPeak.store(before);
        start = std::chrono::steady_clock::now();
        if (!opened->open(profile.path.c_str(), vos::OProfile::TOption_ReadOnly)) {
            state.SkipWithError("open failed");
        }
        const double seconds = secondsSince(start);
        openSeconds += seconds;
        state.SetIterationTime(seconds);
        peak = std::max(peak, heapPeak.load() - before);
        held = heapInUse.load() - before;
        delete opened;
    }
    state.counters["ratio"] = openSeconds / baselineSeconds;
    state.counters["memchr_ms"] = baselineSeconds * 1e3 / static_cast<double>(state.iterations());
    state.counters["peak_per_byte"] = static_cast<double>(peak) / static_cast<double>(profile.size);
    state.counters["held_per_byte"] = static_cast<double>(held) / static_cast<double>(profile.size);
    state.SetBytesProcessed(static_cast<std::int64_t>(profile.size) * state.iterations());
}
BENCHMARK(Open)->Arg(1)->Arg(10)->Arg(100)->ArgName("MB")->UseManualTime()->Unit(
    benchmark::kMillisecond);

void ReadString(benchmark::State& state) {
    const Generated& profile = generated(static_cast<std::size_t>(state.range(0)));
    vos::OProfile opened;
    if (!opened.open(profile.path.c_str(), vos::OProfile::TOption_ReadOnly)) {
        state.SkipWithError("open failed");
        return;
    }
    // The keys lie one after another in the order they are read, as a caller's key at hand
    // would be in its cache: the figure is the profile's own cost. With the second argument 1
    // every read asks for one of 16 entries, which shows the cost without cache misses.
    constexpr std::size_t reads = 1'000'000;
    const std::size_t spread = state.range(1) == 1 ? 16 : profile.entries.size();
    std::mt19937_64 random(7);
    std::string keyText;
    std::vector<std::pair<std::size_t, std::size_t>> offsets;
    offsets.reserve(reads);
    for (std::size_t i = 0; i < reads; ++i) {
        const auto& [section, entry] = profile.entries[random() % spread];
        offsets.emplace_back(keyText.size(), keyText.size() + section.size() + 1);
        keyText += section + '\0' + entry + (i % 10 == 9 ? "-missing" : "") + '\0';
    }
    std::vector<std::pair<const char*, const char*>> keys;
    keys.reserve(reads);
    for (const auto& [section, entry] : offsets) {
        keys.emplace_back(keyText.data() + section, keyText.data() + entry);
    }
    char buffer[1024];
    std::size_t found = 0;
    for (auto _ : state) {
        for (const auto& [section, entry] : keys) {
            found += opened.readString(section, entry, buffer, sizeof buffer, nullptr);
        }
        benchmark::DoNotOptimize(found);
    }
    if (found != reads / 10 * 9 * state.iterations()) {
        state.SkipWithError("unexpected lookup result");
    }
    state.counters["per_read"] = benchmark::Counter(static_cast<double>(reads),
                                                    benchmark::Counter::kIsIterationInvariantRate |
                                                        benchmark::Counter::kInvert);
}
BENCHMARK(ReadString)
    ->ArgsProduct({{1, 10, 100}, {0, 1}})
    ->ArgNames({"MB", "hot"})
    ->Unit(benchmark::kMillisecond);

/// Copies the generated profile to a scratch file for writing.
std::string scratchCopy(const Generated& profile) {
    const std::string scratch = profile.path + ".scratch";
    std::filesystem::copy_file(profile.path, scratch,
                               std::filesystem::copy_options::overwrite_existing);
    return scratch;
}

/// Writes bytes to path with one write() and an fsync(): the floor of a save.
void writeOnce(const std::string& path, const std::string& bytes) {
    const int descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    benchmark::DoNotOptimize(write(descriptor, bytes.data(), bytes.size()));
    fsync(descriptor);
    ::close(descriptor);
}

void WriteFlush(benchmark::State& state) {
    const Generated& profile = generated(static_cast<std::size_t>(state.range(0)));
    const std::string scratch = scratchCopy(profile);
    std::mt19937_64 random(11);
    double flushSeconds = 0;
    double baselineSeconds = 0;
    for (auto _ : state) {
        vos::OProfile opened;
        if (!opened.open(scratch.c_str(), vos::OProfile::TOption_ReadWrite)) {
            state.SkipWithError("open failed");
            return;
        }
        auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < 500; ++i) {
            const auto& [section, entry] = profile.entries[random() % profile.entries.size()];
            const std::string value = randomWord(random, 180);
            opened.writeString(section.c_str(), entry.c_str(), value.c_str());
        }
        if (!opened.flush()) {
            state.SkipWithError("flush failed");
        }
        const double seconds = secondsSince(start);
        flushSeconds += seconds;
        state.SetIterationTime(seconds);

        std::ifstream saved(scratch, std::ios::binary);
        const std::string bytes{std::istreambuf_iterator<char>(saved),
                                std::istreambuf_iterator<char>()};
        start = std::chrono::steady_clock::now();
        writeOnce(scratch + ".baseline", bytes);
        baselineSeconds += secondsSince(start);
    }
    std::filesystem::remove(scratch);
    std::filesystem::remove(scratch + ".baseline");
    state.counters["ratio"] = flushSeconds / baselineSeconds;
    state.counters["write_fsync_ms"] =
        baselineSeconds * 1e3 / static_cast<double>(state.iterations());
}
BENCHMARK(WriteFlush)->Arg(10)->ArgName("MB")->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
