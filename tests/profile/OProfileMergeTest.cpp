// Changes that other profiles and other processes save between this profile's open and flush are
// merged, not thrown away; the flush leaves the merged content readable. The rules tested are M1
// and M2 of profile/OProfile.hpp.
#include "tests/profile/ProfileTest.hpp"
#include "tests/support/ChildProcess.hpp"

#include <fstream>

namespace {

// Two profiles open the same file before either changes it, so whichever flushes later finds
// content it has not read. A flush takes in the file as it now stands, replays the profile's own
// unsaved changes on it in the order they were made, and saves the result. The tests therefore
// depend on the order of the flushes, which decides both who wins an entry and where new sections
// land. The last test drops the fixture and lets two child processes race through the same path.
class OProfileMerge : public ProfileTest {
protected:
    void SetUp() override {
        ProfileTest::SetUp();
        path_ = pathOf("shared.ini");
        writeFile(path_, "; shared by two writers\n[s]\nold=1\nkeep=2\n");
        ASSERT_TRUE(first_.open(path_.c_str(), vos::OProfile::TOption_ReadWrite));
        ASSERT_TRUE(second_.open(path_.c_str(), vos::OProfile::TOption_ReadWrite));
    }

    std::string path_;
    vos::OProfile first_;
    vos::OProfile second_;
};

TEST_F(OProfileMerge, BothWritersChangesSurvive) {
    ASSERT_TRUE(first_.writeString("a", "x", "1"));
    ASSERT_TRUE(second_.writeString("b", "y", "2"));
    ASSERT_TRUE(second_.removeEntry("s", "old"));
    ASSERT_TRUE(second_.writeString("s", "keep", "changed"));
    // Saving first_ before second_ puts [a] ahead of [b] in the file, since each new section is
    // added at the end of what was saved before.
    ASSERT_TRUE(first_.flush());
    ASSERT_TRUE(second_.flush());
    EXPECT_EQ(valueOf(second_, "a", "x"), "1") << "the flush did not take in the first writer";
    ASSERT_TRUE(first_.flush());
    EXPECT_EQ(valueOf(first_, "b", "y"), "2") << "a flush with nothing to save took nothing in";
    EXPECT_EQ(valueOf(first_, "s", "old"), "<missing>");
    EXPECT_EQ(valueOf(first_, "s", "keep"), "changed");
    EXPECT_EQ(readFile(path_), "; shared by two writers\n[s]\nkeep=changed\n[a]\nx=1\n[b]\ny=2\n");
}

TEST_F(OProfileMerge, ARenameIsReplayedBetweenTheChangesBeforeAndAfterIt) {
    ASSERT_TRUE(first_.writeString("s", "keep", "before"));
    ASSERT_EQ(first_.renameSection("s", "t", false).kind, EntryOutcome::Kind::done);
    // Replay order matters here. With the rename replayed last, fresh would end up in t; with it
    // replayed first, keep=before would go to a new section s instead of t.
    ASSERT_TRUE(first_.writeString("s", "fresh", "after")) << "a new section s";
    ASSERT_TRUE(second_.writeString("other", "z", "9"));
    ASSERT_TRUE(second_.flush());
    ASSERT_TRUE(first_.flush());
    // [other] was already saved when first_ replayed its changes, so the new [s] comes after it.
    EXPECT_EQ(readFile(path_), "; shared by two writers\n[t]\nold=1\nkeep=before\n[other]\nz=9\n"
                               "[s]\nfresh=after\n");
}

TEST_F(OProfileMerge, TheLastFlushDecidesAnEntryBothChanged) {
    ASSERT_TRUE(first_.writeString("s", "keep", "first"));
    ASSERT_TRUE(second_.writeString("s", "keep", "second"));
    ASSERT_TRUE(second_.removeEntry("s", "old"));
    // first_ has not seen the removal by second_. Its replay finds no entry old in the file and
    // adds it again.
    ASSERT_TRUE(first_.writeString("s", "old", "rewritten"));
    ASSERT_TRUE(second_.flush());
    ASSERT_TRUE(first_.flush());
    EXPECT_EQ(valueOf(first_, "s", "keep"), "first");
    EXPECT_EQ(valueOf(first_, "s", "old"), "rewritten");
    // The write of "second" was saved by the earlier flush and is no longer pending, so this flush
    // only takes in the file and does not bring that value back.
    ASSERT_TRUE(second_.flush());
    EXPECT_EQ(valueOf(second_, "s", "keep"), "first");
}

TEST_F(OProfileMerge, OnlyOwnChangesAreReplayedNotOwnStaleValues) {
    // The second writer changes an entry; the first changes another one. The first's stale copy
    // of the entry it never touched must not overwrite the second's change.
    ASSERT_TRUE(second_.writeString("s", "old", "fresh"));
    ASSERT_TRUE(second_.flush());
    ASSERT_TRUE(first_.writeString("s", "keep", "mine"));
    // first_ still holds old=1, so this write changes nothing and is not recorded. If it were, the
    // replay would put 1 over the saved "fresh".
    ASSERT_TRUE(first_.writeString("s", "old", "1")) << "same value as first read: no change";
    ASSERT_TRUE(first_.flush());
    EXPECT_EQ(valueOf(first_, "s", "old"), "fresh");
    EXPECT_EQ(readFile(path_), "; shared by two writers\n[s]\nold=fresh\nkeep=mine\n");
}

TEST_F(OProfileMerge, AnEditMadeInPlaceByAnotherProgramIsTakenIn) {
    ASSERT_TRUE(first_.writeString("s", "keep", "mine"));
    {
        // Appends to the existing file rather than replacing it. The block closes the stream, so
        // the bytes are in the file before the flush below reads it. The entry falls into [s], the
        // last section.
        std::ofstream edit(path_, std::ios::binary | std::ios::app);
        edit << "; added by an editor\nedited=yes\n";
    }
    ASSERT_TRUE(first_.flush());
    EXPECT_EQ(valueOf(first_, "s", "edited"), "yes");
    EXPECT_EQ(readFile(path_),
              "; shared by two writers\n[s]\nold=1\nkeep=mine\n; added by an editor\nedited=yes\n");
}

// M2, as the next test.
TEST_F(OProfileMerge, AFileDeletedMeanwhileIsMadeAgainWithOwnChanges) {
    ASSERT_TRUE(first_.writeString("s", "keep", "mine"));
    ASSERT_EQ(std::remove(path_.c_str()), 0);
    ASSERT_TRUE(first_.flush());
    // Only the recorded change is replayed, on an empty file: the comment and old=1, which first_
    // had merely read, do not come back.
    EXPECT_EQ(readFile(path_), "[s]\nkeep=mine\n");
    EXPECT_EQ(valueOf(first_, "s", "old"), "<missing>");
}

TEST_F(OProfileMerge, ProfileWithNothingToSaveLeavesADeletedFileDeleted) {
    ASSERT_EQ(std::remove(path_.c_str()), 0);
    EXPECT_TRUE(first_.flush());
    first_.close();
    EXPECT_FALSE(std::filesystem::exists(path_));
}

/// Writes entries of its own into path and flushes after each, as one of two rival processes.
int writeOwnEntries(const std::string& path, int id, int start, int count) {
    char go = 0;
    // Blocks until the last write end of the pipe is closed, when read returns 0 for end of file.
    // Nothing is ever written, so any other result is an error. The distinct exit codes tell the
    // parent which step failed.
    if (read(start, &go, 1) != 0) {
        return 2;
    }
    vos::OProfile profile;
    if (!profile.open(path.c_str(), vos::OProfile::TOption_ReadWrite)) {
        return 3;
    }
    const std::string own = "Writer" + std::to_string(id);
    for (int i = 0; i < count; ++i) {
        const std::string entry = "k" + std::to_string(i);
        const std::string shared = "w" + std::to_string(id) + "-" + std::to_string(i);
        // One flush carries two changes: one in a section only this writer uses and one in a
        // section both add to, under keys such as w1-0 that cannot collide.
        if (!profile.writeString(own.c_str(), entry.c_str(), std::to_string(i).c_str()) ||
            !profile.writeString("Shared", shared.c_str(), own.c_str()) || !profile.flush()) {
            return 4;
        }
    }
    // A removal must survive the rival's later saves as well; a rival that wrote back its stale
    // copy would revive k0.
    if (!profile.removeEntry(own.c_str(), "k0") || !profile.flush()) {
        return 5;
    }
    return 0;
}

TEST_F(ProfileTest, TwoProcessesFlushingAtOnceLoseNoEntry) {
    const std::string path = pathOf("rivals.ini");
    writeFile(path, "; two processes\n");
    constexpr int count = 40;
    int start[2];
    ASSERT_EQ(pipe(start), 0);
    // Each child closes its inherited copy of the write end. Otherwise it would hold the pipe open
    // itself and wait for ever for the end of file.
    ChildProcess one([&] {
        ::close(start[1]);
        return writeOwnEntries(path, 1, start[0], count);
    });
    ChildProcess two([&] {
        ::close(start[1]);
        return writeOwnEntries(path, 2, start[0], count);
    });
    ASSERT_TRUE(one.started() && two.started());
    ::close(start[0]);
    ::close(start[1]); // both writers start now
    EXPECT_EQ(one.wait(), 0);
    EXPECT_EQ(two.wait(), 0);

    // A new profile, so the checks see what reached the file and not what a writer had in memory.
    vos::OProfile profile;
    ASSERT_TRUE(profile.open(path.c_str(), vos::OProfile::TOption_ReadOnly));
    for (int id = 1; id <= 2; ++id) {
        const std::string own = "Writer" + std::to_string(id);
        EXPECT_EQ(valueOf(profile, own, "k0"), "<missing>");
        // Starts at 1 because k0 was removed; the Shared entries below start at 0 and must all be
        // there, 80 from both writers.
        for (int i = 1; i < count; ++i) {
            EXPECT_EQ(valueOf(profile, own, "k" + std::to_string(i)), std::to_string(i));
        }
        for (int i = 0; i < count; ++i) {
            EXPECT_EQ(
                valueOf(profile, "Shared", "w" + std::to_string(id) + "-" + std::to_string(i)),
                own);
        }
    }
    // A match at position 0 means the file still begins with its comment. The order of what
    // follows depends on the race, so it is not compared.
    EXPECT_EQ(readFile(path).rfind("; two processes\n", 0), 0u);
    EXPECT_EQ(listDirectory(), "rivals.ini");
}

} // namespace
