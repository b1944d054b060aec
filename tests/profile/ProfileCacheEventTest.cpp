// ProfileCache's events: which listeners a change reaches, in which order, and what it carries;
// what is announced while no profile is open or the profile is read-only; modify events.
#include "tests/profile/ProfileCacheTest.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

// Each row registers one name, changes one entry and compares the property names received. A row
// with an empty list expects the change to pass the listener by.
TEST_F(ProfileCacheTest, ListenerNamesMatchSectionOrEntryIgnoringAsciiCase) {
    struct Case {
        const char* registered;
        const char* section;
        const char* entry;
        std::vector<std::string> names; // property names received, in order
    };
    const Case cases[] = {
        {"Directories", "directories", "Work-Path", {"directories"}},
        {"DIRECTORIES/work-path", "directories", "Work-Path", {"directories/Work-Path"}},
        {"Directories/Explorer", "directories", "Work-Path", {}},
        {"/Directories", "Directories", "Work-Path", {}}, // names are not trimmed of "/"
        {"Directories/", "Directories", "Work-Path", {}},
        // Registered names are matched as the file matches: blanks around each part dropped.
        {" Directories\t", "Directories", "Work-Path", {"Directories"}},
        {" directories / work-path ", "Directories", "Work-Path", {"Directories/Work-Path"}},
        {"Directories/ Work", "Directories", "Work-Path", {}},
        // The writer's names are looked up as the file sees them, and the event keeps them.
        {"Directories", " Directories ", "Work-Path", {" Directories "}},
        {"directories/work-path", "Directories", "\tWork-Path ", {"Directories/\tWork-Path "}},
        {"Directories/Work-Path", "\tDIRECTORIES", " work-path", {"\tDIRECTORIES/ work-path"}},
        {"Directories/Work", "Directories", "Work-Path", {}},
        // A byte that is not UTF-8 survives the key's round trip through Unicode.
        {"SEKTION\xE9", "sektion\xE9", "Entry", {"sektion\xE9"}},
        // Only ASCII letters are folded.
        {"\xC3\x84rger", "\xC3\xA4rger", "Entry", {}},
    };
    openProfile();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.registered);
        // Written before the listener exists, so this write is not recorded. It also puts "old"
        // back where an earlier row left "new" in the same entry; otherwise the write below would
        // change nothing and send no event.
        ASSERT_TRUE(cache->writeString(c.section, c.entry, "old"));
        const HeldChange listener;
        listen(c.registered, listener);
        ASSERT_TRUE(cache->writeString(c.section, c.entry, "new"));

        std::vector<std::string> names;
        for (const RecordingListener::Call& event : listener->calls("change")) {
            // The name is built from the writer's spelling, not the registered one: a listener for
            // "DIRECTORIES/work-path" receives "directories/Work-Path".
            names.push_back(event.property);
            EXPECT_FALSE(event.source != nullptr);
            EXPECT_FALSE(event.further);
            EXPECT_EQ(event.handle, -1);
            EXPECT_EQ(textOf(event.oldValue), "old");
            EXPECT_EQ(textOf(event.newValue), "new");
        }
        // Compared outside the loop, because a row that wrongly gets no event never enters the
        // loop body.
        EXPECT_EQ(names, c.names);
        // Removes the listener under exactly the name it was registered with, blanks included, so
        // the next row starts with no listener left over.
        cache->impl_removePropertyChangeListener(wide(c.registered), listener.ref);
    }
}

// The entry name is registered before the section name, so the expected order cannot come from the
// order of registration. Both recorders append to one journal: a change adds its property name, a
// modify event adds "modified".
TEST_F(ProfileCacheTest, SectionEventComesBeforeEntryEventAndModifyEventLast) {
    openProfile("[Directories]\nWork-Path=old\n");
    std::vector<std::string> journal;
    const HeldChange listener(&journal);
    const HeldModify modify(&journal);
    listen("Directories/Work-Path", listener);
    listen("Directories", listener);
    cache->impl_addModifyListener(modify.ref);

    ASSERT_TRUE(cache->writeString("Directories", "Work-Path", "new"));
    EXPECT_EQ(journal,
              (std::vector<std::string>{"Directories", "Directories/Work-Path", "modified"}));
}

// One listener is registered for both the section and the entry, so each operation calls it twice
// and is then followed by one modify event. Two operations give six journal lines.
TEST_F(ProfileCacheTest, PaddedNamesReachTheListenersOfTheTrimmedNames) {
    openProfile("[Directories]\nWork-Path=old\n");
    std::vector<std::string> journal;
    const HeldChange listener(&journal);
    const HeldModify modify(&journal);
    listen("Directories", listener);
    listen("Directories/Work-Path", listener);
    cache->impl_addModifyListener(modify.ref);

    ASSERT_TRUE(cache->writeString(" Directories ", "Work-Path", "new"));
    ASSERT_TRUE(cache->removeEntry("Directories\t", " Work-Path"));
    EXPECT_EQ(journal,
              (std::vector<std::string>{" Directories ", " Directories /Work-Path", "modified",
                                        "Directories\t", "Directories\t/ Work-Path", "modified"}));
    // Each pair appears twice, once for the section event and once for the entry event. The empty
    // second half stands for a removed value, which is different from an empty text.
    EXPECT_EQ(valuesOf(*listener.object),
              (std::vector<Values>{{"old", "new"}, {"old", "new"}, {"new", {}}, {"new", {}}}));
}

// Each row runs one action on a fresh cache and checks its return value apart from its events. The
// two are independent: writing the same text succeeds and announces nothing, while a refused write
// fails and announces nothing.
TEST_F(ProfileCacheTest, EventsOnlyForWhatHappened) {
    using Action = std::function<bool(ProfileCache&)>;
    // No value at all, as opposed to "". The row that creates an empty text needs the difference,
    // since there the old value is absent and the new one is empty.
    const std::optional<std::string> none;
    struct Case {
        const char* what;
        Action action;
        bool result;
        std::vector<Values> events;
    };
    const Case cases[] = {
        {"change",
         [](ProfileCache& c) { return c.writeString("Directories", "Work-Path", "new"); },
         true,
         {{"old", "new"}}},
        {"change of letter case only",
         [](ProfileCache& c) { return c.writeString("Directories", "Work-Path", "OLD"); },
         true,
         {{"old", "OLD"}}},
        {"same text",
         [](ProfileCache& c) { return c.writeString("Directories", "Work-Path", "old"); },
         true,
         {}},
        {"create",
         [](ProfileCache& c) { return c.writeString("Directories", "Explorer", "x"); },
         true,
         {{none, "x"}}},
        {"create of an empty text",
         [](ProfileCache& c) { return c.writeString("Directories", "Explorer", ""); },
         true,
         {{none, ""}}},
        {"refused create", // a line cannot hold a line feed
         [](ProfileCache& c) { return c.writeString("Directories", "Explorer", "a\nb"); },
         false,
         {}},
        {"refused change",
         [](ProfileCache& c) { return c.writeString("Directories", "Work-Path", "a\nb"); },
         false,
         {}},
        {"refused name",
         [](ProfileCache& c) { return c.writeString("Directories", "a=b", "x"); },
         false,
         {}},
        {"remove",
         [](ProfileCache& c) { return c.removeEntry("Directories", "Work-Path"); },
         true,
         {{"old", none}}},
        {"remove of a missing entry",
         [](ProfileCache& c) { return c.removeEntry("Directories", "Explorer"); },
         false,
         {}},
        {"writeBool",
         [](ProfileCache& c) { return c.writeBool("Directories", "Work-Path", true); },
         true,
         {}},
        {"writeIdent",
         [](ProfileCache& c) {
             // The list of texts ends with a null pointer. Both texts differ from the stored
             // "old", so the empty event list means that writeIdent does not announce its change,
             // not that nothing changed.
             const char* const texts[] = {"first", "second", nullptr};
             return c.writeIdent("Directories", "Work-Path", 1, texts, 2);
         },
         true,
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new cache and a rewritten file for each row, so that no value or listener from one
        // action reaches the next.
        cache = std::make_unique<ProfileCache>();
        openProfile("[Directories]\nWork-Path=old\n");
        const XInterfaceRef manager(new Manager);
        cache->impl_setConfigManagerReference(manager.get());
        std::vector<std::string> journal;
        const HeldChange listener(&journal);
        const HeldModify modify(&journal);
        listen("Directories", listener);
        cache->impl_addModifyListener(modify.ref);

        EXPECT_EQ(c.action(*cache), c.result);
        // The listener is registered for the section only, so a single change gives a single pair
        // here, without a second one for the entry.
        EXPECT_EQ(valuesOf(*listener.object), c.events);
        // Both entries are watched keys: each event is followed by one modify event.
        std::vector<std::string> expected;
        // Builds the journal from the row's events. One event gives "Directories", "modified"; a
        // row without events expects an empty journal, so a modify event with no change behind it
        // fails too.
        for (std::size_t i = 0; i < c.events.size(); ++i) {
            expected.insert(expected.end(), {"Directories", "modified"});
        }
        EXPECT_EQ(journal, expected);
        // The cache goes first, while the manager, the listeners and the journal they write to
        // still exist; those end with the loop body.
        cache.reset();
    }
}

// Listeners can be registered before a profile is opened, but a write or removal then returns
// false, and a failed operation must not be announced.
TEST_F(ProfileCacheTest, NothingIsAnnouncedWhileNoProfileIsOpen) {
    const HeldChange listener;
    const HeldModify modify;
    listen("Directories", listener);
    cache->impl_addModifyListener(modify.ref);

    EXPECT_FALSE(cache->writeString("Directories", "Work-Path", "x"));
    EXPECT_FALSE(cache->removeEntry("Directories", "Work-Path"));
    EXPECT_TRUE(listener->calls("change").empty());
    EXPECT_TRUE(modify->calls("modified").empty());
}

// Covers the three ways to alter a profile: changing an entry, creating one and removing one. Each
// must return false and stay silent.
TEST_F(ProfileCacheTest, ReadOnlyProfileAnnouncesNothingAndStaysUntouched) {
    // The line ends are CR LF and the last line has none, so a file that was written out again in
    // another form would differ from this text even with the same entries.
    const std::string content =
        "[INet]\r\nMailPassword=filesecret\r\n[Directories]\r\nExplorer=old";
    writeFile(content);
    ASSERT_TRUE(cache->open(profilePath().c_str(), vos::OProfile::TOption_ReadOnly));
    const HeldChange listener;
    const HeldModify modify;
    listen("Directories", listener);
    cache->impl_addModifyListener(modify.ref);

    // The password is readable here as well, yet its line stays in the file, as the byte
    // comparison at the end shows. With a writable profile the line is taken out.
    EXPECT_EQ(read("INet", "MailPassword"), "filesecret");
    EXPECT_FALSE(cache->writeString("Directories", "Explorer", "new"));
    EXPECT_FALSE(cache->writeString("Directories", "Bookmark-Dir", "new"));
    EXPECT_FALSE(cache->removeEntry("Directories", "Explorer"));
    EXPECT_TRUE(listener->calls("change").empty());
    EXPECT_TRUE(modify->calls("modified").empty());
    cache->close();
    // Compared after close(), so that a change held back until closing would show as well.
    EXPECT_EQ(fileBytes(), content);
}

// Guards against comparing or announcing only the start of a long value. The text is 5004
// characters long and the two versions differ in the last one. A comparison of the first 1023
// characters would take the second write for a repeat, and the middle pair would be missing.
TEST_F(ProfileCacheTest, ValuesAreReadAndAnnouncedWhole) {
    openProfile();
    const HeldChange listener;
    listen("Long", listener);
    std::string first(5000, 'a');
    first += "tail";
    std::string second = first;
    second.back() = 'L'; // differs only far beyond any 1024-byte buffer

    ASSERT_TRUE(cache->writeString("Long", "Value", first.c_str()));
    ASSERT_TRUE(cache->writeString("Long", "Value", second.c_str()));
    // A repeat of the stored text: it succeeds but adds no pair to the expected list.
    ASSERT_TRUE(cache->writeString("Long", "Value", second.c_str()));
    EXPECT_EQ(read("Long", "Value"), second);
    ASSERT_TRUE(cache->removeEntry("Long", "Value"));
    EXPECT_EQ(
        valuesOf(*listener.object),
        (std::vector<Values>{{std::nullopt, first}, {first, second}, {second, std::nullopt}}));
}

TEST_F(ProfileCacheTest, BufferReadCutsAtTheBufferSize) {
    const std::string value(5000, 'v');
    openProfile("[Long]\nValue=" + value + "\n");
    char buffer[1024];
    // Filled with a character other than NUL, so the terminator found below must have been written
    // by readString.
    std::memset(buffer, 'x', sizeof buffer);
    EXPECT_TRUE(cache->readString("Long", "Value", buffer, sizeof buffer, nullptr));
    // 1024 bytes hold 1023 characters and the terminator. The cut is not reported: the read still
    // returns true.
    EXPECT_EQ(std::string(buffer), value.substr(0, 1023));

    // A missing entry with a null default returns false and also empties the buffer, so the text
    // of the read before does not linger in it.
    EXPECT_FALSE(cache->readString("Long", "Missing", buffer, sizeof buffer, nullptr));
    EXPECT_STREQ(buffer, "");
}

// Tests one rule in two ways, by asking impl_isModified directly and by counting the modify events
// that real changes cause. Both must give the same answer for each spelling.
TEST_F(ProfileCacheTest, ModifyEventsFollowChangesOfWatchedKeysOnly) {
    struct Case {
        const char* section;
        const char* entry;
        bool watched;
    };
    const Case cases[] = {
        {"Directories", "Bookmark-Dir", true},
        {"Directories", "Work-Path", true},
        {"Directories", "Explorer", true},
        {"directories", "work-path", true},
        {"DIRECTORIES", "BOOKMARK-DIR", true},
        {"Directories", "Work-Path2", false},
        {"Directory", "Work-Path", false},
        {"Directories", "Other", false},
        {"Work-Path", "Directories", false},
        // Blanks around the names are not part of them, as in the file.
        {" Directories ", "Work-Path", true},
        {"Directories", "\tExplorer ", true},
        {"\tdirectories", " BOOKMARK-DIR", true},
        {"Direc tories", "Work-Path", false}, // a blank inside a name is part of it
    };
    openProfile();
    const XInterfaceRef manager(new Manager);
    cache->impl_setConfigManagerReference(manager.get());
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.section) + "/" + c.entry);
        // Asked before the row has written anything: the answer depends on the names alone, not on
        // whether the entry exists or was changed.
        EXPECT_EQ(cache->impl_isModified(c.section, c.entry), c.watched);
        const HeldModify modify;
        cache->impl_addModifyListener(modify.ref);
        ASSERT_TRUE(cache->writeString(c.section, c.entry, "created"));
        ASSERT_TRUE(cache->writeString(c.section, c.entry, "changed"));
        // Also clears the entry for later rows, several of which name the same one in another
        // spelling and need their first write to create it.
        ASSERT_TRUE(cache->removeEntry(c.section, c.entry));
        // Creating, changing and removing a watched key are three changes and give three modify
        // events. For other keys the same three operations give none.
        ASSERT_EQ(modify->calls("modified").size(), c.watched ? 3U : 0U);
        for (const RecordingListener::Call& event : modify->calls("modified")) {
            // The source is the manager set before the loop, whichever key was changed.
            EXPECT_EQ(event.source, manager.get());
        }
        cache->impl_removeModifyListener(modify.ref);
    }
}

// A missing manager does not hold the event back; it only leaves the source null.
TEST_F(ProfileCacheTest, ModifyEventWithoutManagerHasNoSource) {
    openProfile();
    const HeldModify modify;
    cache->impl_addModifyListener(modify.ref);
    ASSERT_TRUE(cache->writeString("Directories", "Explorer", "x"));
    ASSERT_EQ(modify->calls("modified").size(), 1U);
    EXPECT_FALSE(modify->calls("modified")[0].source != nullptr);
}

} // namespace
