// Several processes write one profile at once: each of N processes (2 to 8) writes entries of
// its own into a shared section and a section of its own, flushing after every write, 1000
// writes in all; at the end every entry written is in the file, once, with its value.
#include "quellon/profile/OProfile.hpp"
#include "tests/support/ChildProcess.hpp"
#include "tests/support/Files.hpp"
#include "tests/support/ScratchDirectory.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr int totalWrites = 1000;

struct Write {
    std::string section;
    std::string entry;
    std::string value;
};

/// The write number `index` of process `process`: most go to the shared section, every fifth to
/// the process's own section, so that both new entries and new sections are merged.
Write writeOf(int process, int index) {
    const std::string name = "p" + std::to_string(process) + "-" + std::to_string(index);
    const std::string section = index % 5 == 4 ? "Own" + std::to_string(process) : "Shared";
    return Write{section, name, "value of " + name};
}

/// How many of the writes process `process` of `processes` makes.
int writesOf(int process, int processes) {
    return totalWrites / processes + (process < totalWrites % processes ? 1 : 0);
}

/// The writer: waits until the start channel closes, then writes and flushes; the exit status
/// counts the writes or flushes that failed (at most 100).
int runWriter(const std::string& path, int process, int processes, int start) {
    char ignored = 0;
    static_cast<void>(read(start, &ignored, 1));
    vos::OProfile profile;
    if (!profile.open(path.c_str(), vos::OProfile::TOption_ReadWrite)) {
        return 101;
    }
    int failures = 0;
    for (int index = 0; index < writesOf(process, processes); ++index) {
        const Write write = writeOf(process, index);
        const bool written =
            profile.writeString(write.section.c_str(), write.entry.c_str(), write.value.c_str()) &&
            profile.flush();
        failures += written ? 0 : 1;
    }
    return failures < 100 ? failures : 100;
}

/// How often text occurs in haystack.
std::size_t occurrences(const std::string& haystack, const std::string& text) {
    std::size_t count = 0;
    for (std::size_t at = haystack.find(text); at != std::string::npos;
         at = haystack.find(text, at + text.size())) {
        ++count;
    }
    return count;
}

class ProfileMultiProcess : public ::testing::TestWithParam<int> {
protected:
    ScratchDirectory scratch{"quellon-processes-"};
    std::string path = (scratch.path() / "profile.ini").string();
};

TEST_P(ProfileMultiProcess, EveryProcessKeepsEveryEntryItWrote) {
    const int processes = GetParam();
    std::ofstream(path, std::ios::binary)
        << "; shared by " << processes << " processes\n[Shared]\n";
    int start[2];
    ASSERT_EQ(pipe(start), 0);
    std::vector<std::unique_ptr<ChildProcess>> writers;
    for (int process = 0; process < processes; ++process) {
        writers.push_back(std::make_unique<ChildProcess>([&, process] {
            close(start[1]);
            return runWriter(path, process, processes, start[0]);
        }));
        ASSERT_TRUE(writers.back()->started());
    }
    close(start[0]);
    close(start[1]); // every writer starts now
    for (int process = 0; process < processes; ++process) {
        EXPECT_EQ(writers[process]->wait(), 0) << "failed writes of process " << process;
    }

    vos::OProfile profile;
    ASSERT_TRUE(profile.open(path.c_str(), vos::OProfile::TOption_ReadOnly));
    const std::string bytes = readFile(path);
    int lost = 0;
    for (int process = 0; process < processes; ++process) {
        for (int index = 0; index < writesOf(process, processes); ++index) {
            const Write write = writeOf(process, index);
            String value;
            const bool found =
                profile.readValue(write.section.c_str(), write.entry.c_str(), value) &&
                value.view() == write.value;
            EXPECT_TRUE(found) << write.section << "/" << write.entry;
            EXPECT_EQ(occurrences(bytes, "\n" + write.entry + "="), 1U) << write.entry;
            lost += found ? 0 : 1;
        }
    }
    std::printf("%d processes, %d writes, %d lost\n", processes, totalWrites, lost);
    EXPECT_EQ(lost, 0);
}

INSTANTIATE_TEST_SUITE_P(Processes, ProfileMultiProcess, ::testing::Range(2, 9),
                         [](const auto& info) { return std::to_string(info.param); });

} // namespace
