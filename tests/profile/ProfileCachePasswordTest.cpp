// ProfileCache's mail password: held in memory only, never written to the file, announced when it
// changes, matched in every spelling the file matches, and listed in its section.
#include "tests/profile/ProfileCacheTest.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// A password that was never set counts as an existing empty entry: the read returns true and
// empties the buffer, and the caller's "fallback" is not used.
TEST_F(ProfileCacheTest, UnsetPasswordReadsAsExistingEmptyText) {
    openProfile();
    char buffer[16];
    std::strcpy(buffer, "garbage");
    EXPECT_TRUE(cache->readString("INet", "MailPassword", buffer, sizeof buffer, "fallback"));
    EXPECT_STREQ(buffer, "");
    EXPECT_EQ(read("INet", "MailPassword"), "");
}

// Size 1 has room for the terminator only, 6 loses the last letter, and 7 is the first that holds
// "abcdef" with its terminator. The read returns true even when the text is cut.
TEST_F(ProfileCacheTest, PasswordReadIsCutToTheBuffer) {
    openProfile();
    ASSERT_TRUE(cache->writeString("INet", "MailPassword", "abcdef"));
    const std::pair<std::uint32_t, const char*> cases[] = {
        {1, ""}, {4, "abc"}, {6, "abcde"}, {7, "abcdef"}, {64, "abcdef"}};
    for (const auto& [size, expected] : cases) {
        SCOPED_TRACE(size);
        // Exactly as large as the size passed on and without any NUL, so the comparison below
        // relies on the terminator that readString writes.
        std::vector<char> buffer(size, 'x');
        EXPECT_TRUE(cache->readString("INet", "MailPassword", buffer.data(), size, nullptr));
        EXPECT_STREQ(buffer.data(), expected);
    }
}

// readBool and readIdent read the profile directly, and the password's held value for it.
TEST_F(ProfileCacheTest, TypedReadsOfThePasswordReadTheHeldValue) {
    openProfile("[INet]\nMailPassword=yes\n[s]\nflag=on\ncolor=Green\n");
    const char* const colors[] = {"red", "green", nullptr};
    // The default is false, so true can only come from the "yes" that the file brought.
    EXPECT_TRUE(cache->readBool("INet", "MailPassword", false));
    EXPECT_TRUE(cache->readBool("s", "flag", false));
    // The first text counts as 1, so "green" as the second text gives 2. "Green" matches it
    // because letter case is ignored.
    EXPECT_EQ(cache->readIdent("s", "color", 1, colors, 9), 2u);
    ASSERT_TRUE(cache->writeString("INet", "MailPassword", "GREEN"));
    EXPECT_EQ(cache->readIdent(" inet ", "mailpassword", 1, colors, 9), 2u);
    // "GREEN" is no boolean text, so the caller's default comes back. Asking with both defaults
    // shows that the result is the default and not a fixed value.
    EXPECT_FALSE(cache->readBool("INet", "MailPassword", false));
    EXPECT_TRUE(cache->readBool("INet", "MailPassword", true));
    cache->close();
    EXPECT_EQ(fileBytes().find("MailPassword"), std::string::npos);
}

TEST_F(ProfileCacheTest, FileCopyOfThePasswordIsTakenIntoMemorySilently) {
    // Registered before the profile is opened, so an event sent while the password is being taken
    // over would be recorded too.
    const HeldChange listener;
    listen("INet", listener);
    openProfile("[INet]\nServer=mail\nMailPassword=filesecret\n");

    EXPECT_EQ(read("INet", "MailPassword"), "filesecret");
    // Read a second time because the first read must neither use up the value nor depend on a line
    // that is still in the file.
    EXPECT_EQ(read("INet", "MailPassword"), "filesecret");
    EXPECT_TRUE(listener->calls("change").empty());
    cache->close();
    // Only the password line is gone; the section and its other entry keep their form.
    EXPECT_EQ(fileBytes(), "[INet]\nServer=mail\n");
}

// Opens three files in turn with one cache. The second has no password and leaves the held one
// alone; the third has one, which replaces it.
TEST_F(ProfileCacheTest, PasswordOutlivesTheProfileUntilAnotherFileBringsOne) {
    openProfile("", "first.ini");
    ASSERT_TRUE(cache->writeString("INet", "MailPassword", "memsecret"));
    cache->close();
    openProfile("[Other]\nkey=1\n", "second.ini");
    EXPECT_EQ(read("INet", "MailPassword"), "memsecret");
    openProfile("[INet]\nMailPassword=filesecret\n", "third.ini");
    EXPECT_EQ(read("INet", "MailPassword"), "filesecret");
}

// Only real changes of the held value are announced. Writing "second" again succeeds silently, a
// null text is refused and keeps the value, and a second removal returns false because nothing is
// held any more.
TEST_F(ProfileCacheTest, PasswordChangesAndRemovalAreAnnounced) {
    openProfile("[INet]\nMailPassword=filesecret\n");
    const HeldChange listener;
    listen("INet/MailPassword", listener);

    EXPECT_TRUE(cache->writeString("INet", "MailPassword", "second"));
    EXPECT_TRUE(cache->writeString("INet", "MailPassword", "second"));
    EXPECT_FALSE(cache->writeString("INet", "MailPassword", nullptr));
    EXPECT_EQ(read("INet", "MailPassword"), "second");
    EXPECT_TRUE(cache->removeEntry("INet", "MailPassword"));
    EXPECT_EQ(read("INet", "MailPassword"), "");
    EXPECT_FALSE(cache->removeEntry("INet", "MailPassword"));
    EXPECT_TRUE(cache->writeString("INet", "MailPassword", "third"));
    // The last pair starts with "", not with an absent value: writing a password when none is held
    // reports an empty old text, whereas creating an ordinary entry reports no old value.
    EXPECT_EQ(
        valuesOf(*listener.object),
        (std::vector<Values>{{"filesecret", "second"}, {"second", std::nullopt}, {"", "third"}}));
}

// Each row is one route by which a password could get into the file. The steps run on a writable
// profile, and the file is checked twice: after a flush and after the cache is destroyed.
TEST_F(ProfileCacheTest, PasswordNeverReachesTheDisk) {
    using Steps = std::function<void(ProfileCache&)>;
    struct Case {
        const char* what;
        const char* content;
        Steps steps;
    };
    // Captured by reference in the last row, so it has to outlive the table.
    const std::string path = profilePath();
    const Case cases[] = {
        {"file copy never read", "[INet]\nMailPassword=filesecret\nkeep=1\n",
         [](ProfileCache& c) { EXPECT_TRUE(c.writeString("Other", "entry", "1")); }},
        {"written, then other writes", "[INet]\nkeep=1\n",
         [](ProfileCache& c) {
             EXPECT_TRUE(c.writeString("INet", "MailPassword", "memsecret"));
             EXPECT_TRUE(c.writeString("INet", "Server", "mail"));
             EXPECT_TRUE(c.flush());
         }},
        {"written over a file copy", "[INet]\nkeep=1\nMailPassword=filesecret\n",
         [](ProfileCache& c) { EXPECT_TRUE(c.writeString("INet", "MailPassword", "memsecret")); }},
        {"written, removed, written again", "[INet]\nkeep=1\n",
         [](ProfileCache& c) {
             EXPECT_TRUE(c.writeString("INet", "MailPassword", "memsecret"));
             EXPECT_TRUE(c.removeEntry("INet", "MailPassword"));
             EXPECT_TRUE(c.writeString("INet", "MailPassword", "memsecret"));
         }},
        {"written, closed and opened again", "[INet]\nkeep=1\n",
         [&path](ProfileCache& c) {
             EXPECT_TRUE(c.writeString("INet", "MailPassword", "memsecret"));
             c.close();
             // Opens the same file again in the cache that still holds the password. The write
             // that follows gives the profile something to save, which is when the held value
             // could slip out.
             ASSERT_TRUE(c.open(path.c_str(), vos::OProfile::TOption_ReadWrite));
             EXPECT_TRUE(c.writeString("Other", "entry", "1"));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        cache = std::make_unique<ProfileCache>();
        openProfile(c.content);
        c.steps(*cache);
        EXPECT_TRUE(cache->flush());
        // Taken before the cache goes, since destroying it closes the profile and may write once
        // more.
        const std::string flushed = fileBytes();
        cache.reset();
        for (const std::string& bytes : {flushed, fileBytes()}) {
            // Both passwords used in the table contain "secret", so a single search covers the one
            // from the file and the one written.
            EXPECT_EQ(bytes.find("secret"), std::string::npos) << bytes;
            // Without this an empty or lost file would pass the search above.
            EXPECT_NE(bytes.find("keep=1"), std::string::npos) << bytes;
        }
    }
}

// Runs the same steps for each spelling of section and entry. A spelling that was not recognised
// would become an ordinary entry: it would show in the file, and the read under the usual spelling
// would miss it.
TEST_F(ProfileCacheTest, EverySpellingTheFileMatchesIsThePassword) {
    const std::pair<const char*, const char*> spellings[] = {
        {"INet", "MailPassword"}, // the reference: every row must behave as this one
        {"inet", "mailpassword"},   {"INET", "MAILPASSWORD"},    {"INet", "MailPassword "},
        {"INet", "\tMailPassword"}, {" iNeT\t", "MAILpassword"},
    };
    // Holds no password, so the first event's old value is "" and any added line makes the byte
    // comparisons fail.
    const std::string content = "[INet]\nServer=mail\n";
    for (const auto& [section, entry] : spellings) {
        const std::string name = std::string(section) + "/" + entry;
        SCOPED_TRACE(name);
        cache = std::make_unique<ProfileCache>();
        openProfile(content);
        const HeldChange listener;
        listen("INet/MailPassword", listener);

        EXPECT_TRUE(cache->writeString(section, entry, "firstsecret"));
        EXPECT_TRUE(cache->writeString(section, entry, "secondsecret"));
        EXPECT_EQ(read("INet", "MailPassword"), "secondsecret") << "it replaced the held one";
        EXPECT_EQ(read(section, entry), "secondsecret");
        ASSERT_TRUE(cache->flush());
        EXPECT_EQ(fileBytes(), content) << "nothing reached the disk";
        EXPECT_TRUE(cache->removeEntry(section, entry));
        EXPECT_EQ(read("INet", "MailPassword"), "");

        EXPECT_EQ(valuesOf(*listener.object),
                  (std::vector<Values>{{"", "firstsecret"},
                                       {"firstsecret", "secondsecret"},
                                       {"secondsecret", std::nullopt}}));
        for (const RecordingListener::Call& event : listener->calls("change")) {
            // The listener is registered as "INet/MailPassword" in each round, but the event names
            // the entry as the writer spelled it, blanks included.
            EXPECT_EQ(event.property, name) << "the writer's spelling";
        }
        cache.reset();
        // Checked again after the cache is destroyed, in case closing wrote something that the
        // flush did not.
        EXPECT_EQ(fileBytes(), content);
    }
}

// The file's line differs from the usual spelling in letter case and in the blanks around the
// name. It must still be recognised, removed as a whole line, and leave the "[inet]" header as it
// was.
TEST_F(ProfileCacheTest, FileCopyUnderAnotherSpellingIsTakenIntoMemory) {
    const HeldChange listener;
    listen("INet", listener);
    openProfile("[inet]\n mailpassword\t= filesecret\nServer=mail\n");
    EXPECT_EQ(read("INET", "MailPassword "), "filesecret");
    EXPECT_TRUE(listener->calls("change").empty());
    cache->close();
    EXPECT_EQ(fileBytes(), "[inet]\nServer=mail\n");
}

/// The names of a NUL-separated list that fill(buffer, size) gives after a size query; "!" ends
/// a list whose byte count disagreed with what was written.
std::vector<std::string> listed(const std::function<std::uint32_t(char*, std::uint32_t)>& fill) {
    // The null buffer asks only for the number of bytes needed, closing NUL included.
    const std::uint32_t size = fill(nullptr, 0);
    // Eight spare bytes filled with 'x' keep the buffer non-empty even when the size is 0 and make
    // a missing terminator visible.
    std::vector<char> bytes(size + 8, 'x');
    const std::uint32_t used = size == 0 ? 0 : fill(bytes.data(), size);
    std::vector<std::string> names;
    // Stops before the closing NUL. For "Server\0\0" used is 8: the name at 0 moves the position
    // to 7, and 7 + 1 < 8 is false, so no empty name is added.
    for (std::uint32_t at = 0; at + 1 < used; at += names.back().size() + 1) {
        names.emplace_back(bytes.data() + at);
    }
    // The size query and the real call must agree, and the list must end in NUL. The test for used
    // > 0 keeps the index from falling below the first byte.
    if (used != size || (used > 0 && bytes[used - 1] != '\0')) {
        names.emplace_back("!");
    }
    return names;
}

// A held password appears as an entry although the file has no line for it. It comes after the
// file's own entries, even where its line stood before "Server", and its section is added at the
// end if the file lacks it.
TEST_F(ProfileCacheTest, HeldPasswordIsListedInItsSection) {
    using Names = std::vector<std::string>;
    struct Case {
        const char* what;
        const char* content;
        const char* written; // password written before listing, or null
        Names sections;
        Names entries; // of "inet"
    };
    const Case cases[] = {
        {"none held", "[INet]\nServer=mail\n", nullptr, {"INet"}, {"Server"}},
        {"file copy",
         "[INet]\nMailPassword=filesecret\nServer=mail\n",
         nullptr,
         {"INet"},
         {"Server", "MailPassword"}},
        {"written",
         "[INet]\nServer=mail\n[Other]\nX=1\n",
         "memsecret",
         {"INet", "Other"},
         {"Server", "MailPassword"}},
        {"written, no such section in the file",
         "[Other]\nX=1\n",
         "memsecret",
         {"Other", "INet"},
         {"MailPassword"}},
        {"written empty", "[Other]\nX=1\n", "", {"Other"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        cache = std::make_unique<ProfileCache>();
        openProfile(c.content);
        // Null means that nothing is written. The empty text is written and accepted, but an empty
        // password is not listed, so its row expects no "INet" section.
        if (c.written) {
            ASSERT_TRUE(cache->writeString("INet", "MailPassword", c.written));
        }
        EXPECT_EQ(
            listed([&](char* b, std::uint32_t n) { return cache->getSections(nullptr, b, n); }),
            c.sections);
        EXPECT_EQ(listed([&](char* b, std::uint32_t n) {
                      return cache->getSectionEntries("inet", b, n);
                  }),
                  c.entries);
        // The leading blank is ignored. In each row the section exists exactly when it has
        // entries, so a held password alone is enough to make it exist.
        EXPECT_EQ(cache->hasSection(" inet"), !c.entries.empty());
    }
}

TEST_F(ProfileCacheTest, HeldPasswordIsListedOnlyWhereItFitsAndWhileAFileIsOpen) {
    openProfile("[Other]\nX=1\n");
    ASSERT_TRUE(cache->writeString("INet", "MailPassword", "memsecret"));
    char buffer[16];
    // "Other\0" and the closing NUL fit, "INet\0" no longer does: the list ends before it.
    EXPECT_EQ(cache->getSections(nullptr, buffer, 10), 7U);
    EXPECT_EQ(std::string(buffer, 7), std::string("Other\0\0", 7));
    // "Other" and "INet" with a NUL each take 6 + 5 bytes and the closing NUL makes 12, the
    // smallest size that holds both. With 10 bytes the result was 6 + 1 = 7.
    EXPECT_EQ(cache->getSections(nullptr, buffer, 12), 12U);
    EXPECT_EQ(std::string(buffer, 12), std::string("Other\0INet\0\0", 12));

    cache->close();
    // With no file open nothing is listed, although the password is still held and readable; the
    // listing belongs to the open profile.
    EXPECT_EQ(cache->getSections(nullptr, nullptr, 0), 0U);
    EXPECT_EQ(cache->getSectionEntries("INet", nullptr, 0), 0U);
    EXPECT_FALSE(cache->hasSection("INet"));
    EXPECT_EQ(read("INet", "MailPassword"), "memsecret") << "the password outlives the file";
}

// A read-only file keeps its password line, so the value is both in the file and in memory. The
// listing must not add a second name for it.
TEST_F(ProfileCacheTest, ReadOnlyFileCopyIsListedOnce) {
    writeFile("[INet]\nmailpassword=filesecret\n");
    ASSERT_TRUE(cache->open(profilePath().c_str(), vos::OProfile::TOption_ReadOnly));
    EXPECT_EQ(read("INet", "MailPassword"), "filesecret");
    // The single name has the file's spelling, "mailpassword", so it comes from the line in the
    // file and not from the held value.
    EXPECT_EQ(
        listed([&](char* b, std::uint32_t n) { return cache->getSectionEntries("INet", b, n); }),
        std::vector<std::string>{"mailpassword"});
}

} // namespace
