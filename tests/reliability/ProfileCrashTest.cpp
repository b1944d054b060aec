// A writer killed at any moment leaves the profile in one of the states it flushed: a child
// process edits and flushes a profile in a loop and is killed with SIGKILL at random moments;
// after every kill the profile must open and hold exactly a state the child flushed, with the
// lines nobody changed kept byte for byte, and whatever the killed save left beside it (its lock
// file, its temporary file) is recovered by the next save: after the last save the folder holds
// the profile alone. QUELLON_CRASH_KILLS sets the number of kills (1000 by default) and
// QUELLON_CRASH_SEED the random seed.
#include "quellon/profile/OProfile.hpp"
#include "quellon/profile/detail/UnnamedFile.hpp"
#include "tests/support/ChildProcess.hpp"
#include "tests/support/Files.hpp"
#include "tests/support/ScratchDirectory.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

constexpr std::uint64_t dataEntries = 7;
constexpr std::uint64_t maxStepsPerChild = 1000000;

/// The part of the profile that no step changes.
const std::string fixedPart = "; profile of the crash test\n"
                              "[Fixed]\n"
                              "keep = this line stays as it is \n"
                              "\n"
                              "[State]\n";

/// A number from the environment variable, or fallback when it is unset or not a number.
std::uint64_t fromEnvironment(const char* name, std::uint64_t fallback) {
    const char* text = std::getenv(name);
    char* end = nullptr;
    const unsigned long long value = text ? std::strtoull(text, &end, 10) : 0;
    return text && end != text && *end == '\0' ? value : fallback;
}

std::string entryName(std::uint64_t index) {
    return "e" + std::to_string(index);
}

/// The value that step writes; its length varies, so that files of two steps differ in size.
std::string valueOfStep(std::uint64_t step) {
    return "v" + std::to_string(step) + std::string(step * 37 % 300, 'x');
}

/// The largest step in [1, step] that is congruent to residue modulo dataEntries, or 0.
std::uint64_t lastStepOf(std::uint64_t step, std::uint64_t residue) {
    const std::uint64_t back = (step + dataEntries - residue % dataEntries) % dataEntries;
    return back < step ? step - back : 0;
}

/// The Data entries after step: step k writes entry k % 7 and removes entry (k + 3) % 7.
std::map<std::string, std::string> dataAfter(std::uint64_t step) {
    std::map<std::string, std::string> data;
    for (std::uint64_t index = 0; index < dataEntries; ++index) {
        const std::uint64_t written = lastStepOf(step, index);
        const std::uint64_t removed = lastStepOf(step, index + dataEntries - 3);
        if (written > removed) {
            data[entryName(index)] = valueOfStep(written);
        }
    }
    return data;
}

/// One step of the writer; false when the profile refused a write or the flush failed. (The
/// removal finds nothing in the first steps; what it did shows when the state is inspected.)
bool writeStep(vos::OProfile& profile, std::uint64_t step) {
    if (!profile.writeString("State", "step", std::to_string(step).c_str()) ||
        !profile.writeString("Data", entryName(step % dataEntries).c_str(),
                             valueOfStep(step).c_str())) {
        return false;
    }
    static_cast<void>(profile.removeEntry("Data", entryName((step + 3) % dataEntries).c_str()));
    return profile.flush();
}

/// The child: continues the steps from the state on disk and reports each flushed step.
int runWriter(const std::string& path, int report) {
    vos::OProfile profile;
    if (!profile.open(path.c_str(), vos::OProfile::TOption_ReadWrite)) {
        return 2;
    }
    String text;
    if (!profile.readValue("State", "step", text)) {
        return 3;
    }
    std::uint64_t step = std::stoull(std::string(text.view()));
    for (std::uint64_t count = 0; count < maxStepsPerChild; ++count) {
        ++step;
        if (!writeStep(profile, step)) {
            return 4;
        }
        if (write(report, &step, sizeof step) != static_cast<ssize_t>(sizeof step)) {
            return 5;
        }
    }
    return 0;
}

/// What one kill left: the step on disk, and whether the profile is exactly that step's state.
struct Outcome {
    std::uint64_t step = 0;
    bool intact = false;
    std::string problem;
};

Outcome inspect(const std::string& path) {
    Outcome outcome;
    const std::string bytes = readFile(path);
    if (bytes.compare(0, fixedPart.size(), fixedPart) != 0) {
        outcome.problem = "the unchanged lines are not as they were:\n" + bytes;
        return outcome;
    }
    vos::OProfile profile;
    String value;
    if (!profile.open(path.c_str(), vos::OProfile::TOption_ReadOnly) ||
        !profile.readValue("State", "step", value)) {
        outcome.problem = "no step can be read:\n" + bytes;
        return outcome;
    }
    outcome.step = std::stoull(std::string(value.view()));
    std::map<std::string, std::string> found;
    char names[4096];
    profile.getSectionEntries("Data", names, sizeof names);
    for (const char* name = names; *name != '\0'; name += std::strlen(name) + 1) {
        profile.readValue("Data", name, value);
        found[name] = std::string(value.view());
    }
    outcome.intact = found == dataAfter(outcome.step);
    if (!outcome.intact) {
        outcome.problem = "the entries are not those of step " + std::to_string(outcome.step);
    }
    return outcome;
}

/// The number of files in folder other than the profile.
std::size_t filesBeside(const std::filesystem::path& folder) {
    std::size_t count = 0;
    for (const auto& file : std::filesystem::directory_iterator(folder)) {
        count += file.path().filename() != "profile.ini" ? 1 : 0;
    }
    return count;
}

/// Reads the steps the child reported until it has reported count more of them or ended.
void readReports(int from, std::uint64_t count, std::uint64_t& reported) {
    std::uint64_t step = 0;
    for (std::uint64_t got = 0; got < count && read(from, &step, sizeof step) == sizeof step;
         ++got) {
        reported = step;
    }
}

/// Run with unnamed temporary and lock files, and as on a file system without them, where both
/// are made under their names at once.
class ProfileCrash : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override { vos::UnnamedFile::setEnabled(GetParam()); }
    void TearDown() override { vos::UnnamedFile::setEnabled(true); }

    ScratchDirectory scratch{"quellon-crash-"};
    std::string path = (scratch.path() / "profile.ini").string();
};

TEST_P(ProfileCrash, KilledWriterLeavesAStateItFlushed) {
    const std::uint64_t kills = fromEnvironment("QUELLON_CRASH_KILLS", 1000);
    const std::uint64_t seed = fromEnvironment("QUELLON_CRASH_SEED", std::random_device{}());
    SCOPED_TRACE("QUELLON_CRASH_SEED=" + std::to_string(seed));
    std::mt19937_64 random(seed);
    std::ofstream(path, std::ios::binary) << fixedPart << "step=0\n[Data]\n";

    std::uint64_t reported = 0;
    std::uint64_t aheadOfReport = 0;
    std::uint64_t torn = 0;
    std::uint64_t done = 0;
    std::uint64_t leftBehind = 0; // kills after which a lock file or a temporary file stayed
    for (std::uint64_t kill = 0; kill < kills && torn == 0; ++kill, ++done) {
        int channel[2];
        ASSERT_EQ(pipe(channel), 0);
        ChildProcess writer([&] {
            close(channel[0]);
            return runWriter(path, channel[1]);
        });
        ASSERT_TRUE(writer.started());
        close(channel[1]);
        // Let the writer flush a few times (or not at all), then kill it after a random delay;
        // the delay only picks the moment of the kill, nothing waits on it.
        readReports(channel[0], random() % 3, reported);
        std::this_thread::sleep_for(std::chrono::microseconds(random() % 2000));
        writer.killNow();
        const int ended = writer.wait();
        ASSERT_EQ(ended, 128 + SIGKILL) << "the writer ended by itself";
        readReports(channel[0], UINT64_MAX, reported);
        close(channel[0]);

        const Outcome outcome = inspect(path);
        if (!outcome.intact || outcome.step < reported || outcome.step > reported + 1) {
            ++torn;
            ADD_FAILURE() << "after kill " << kill << " (last step reported " << reported
                          << "): step " << outcome.step << "; " << outcome.problem;
        }
        aheadOfReport += outcome.step > reported ? 1 : 0;
        leftBehind += filesBeside(scratch.path()) > 0 ? 1 : 0;
        reported = outcome.step;
    }
    // One more save, by a writer that is not killed, recovers what the last kill left.
    vos::OProfile last;
    ASSERT_TRUE(last.open(path.c_str(), vos::OProfile::TOption_ReadWrite));
    ASSERT_TRUE(writeStep(last, reported + 1));
    last.close();
    const std::size_t leftovers = filesBeside(scratch.path());
    RecordProperty("kills", std::to_string(done));
    RecordProperty("steps", std::to_string(reported));
    RecordProperty("torn", std::to_string(torn));
    std::printf("%llu kills, %llu steps flushed, %llu torn profiles, %llu kills between a save "
                "and its report, %llu kills that left a lock or temporary file for the next "
                "save, %zu files left after the last save\n",
                static_cast<unsigned long long>(done), static_cast<unsigned long long>(reported),
                static_cast<unsigned long long>(torn),
                static_cast<unsigned long long>(aheadOfReport),
                static_cast<unsigned long long>(leftBehind), leftovers);
    EXPECT_EQ(torn, 0U);
    EXPECT_EQ(leftovers, 0U) << "a lock file or a temporary file stayed after the last save";
}

INSTANTIATE_TEST_SUITE_P(Files, ProfileCrash, ::testing::Bool(), [](const auto& info) {
    return std::string(info.param ? "Unnamed" : "Named");
});

} // namespace
