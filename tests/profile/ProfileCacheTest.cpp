#include "profile/ProfileCache.hpp"

#include "runtime/OGuard.hpp"
#include "runtime/OMutex.hpp"
#include "runtime/OWeakObject.hpp"
#include "runtime/RuntimeException.hpp"
#include "runtime/TextConversion.hpp"
#include "tests/support/RecordingListener.hpp"
#include "tests/support/ScratchDirectory.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

/// The 8-bit form of an interface string.
std::string narrow(const rtl::OUString& text) {
    return OUStringToString(text).str();
}

/// The interface form of an 8-bit text.
rtl::OUString wide(const std::string& text) {
    return StringToOUString(String(text));
}

/// An event value as text, or nothing when it is void.
std::optional<std::string> textOf(const UsrAny& value) {
    // Void and empty text are kept apart: nothing stands for an entry that did not exist or no
    // longer does, while "" is a value of its own. The expectations for creation and removal rest
    // on this difference.
    if (value.isVoid()) {
        return std::nullopt;
    }
    return narrow(value.getString());
}

/// A stand-in for the configuration manager, the source of modify events; counts the live ones.
class Manager : public usr::OWeakObject {
public:
    Manager() { live().fetch_add(1); }
    static std::atomic<int>& live() {
        // Local to the function, so the counter is set up on first use and does not depend on the
        // order in which static objects are initialised.
        static std::atomic<int> count{0};
        return count;
    }

protected:
    // Protected, so that outside code cannot delete a manager directly: it ends when its last
    // reference is released.
    ~Manager() override { live().fetch_sub(1); }
};

/// The number of test objects (listeners and stand-in managers) alive in the process.
int liveObjects() {
    return RecordingListener::live().load() + Manager::live().load();
}

/// A recording listener, filed as an Interface (property change or modify listener), together
/// with the reference that keeps it alive. With a journal shared by several listeners, so that a
/// test sees the order of calls across them, each change is noted there by its property name and
/// each modify event as "modified".
template <class Interface>
struct Held {
    explicit Held(std::vector<std::string>* journal = nullptr)
        : object(new RecordingListener())
        , ref(static_cast<Interface*>(object)) {
        if (journal) {
            // The hook keeps only a pointer to the caller's journal, so the journal must outlive
            // every event the listener can still get. The tests therefore declare it before their
            // listeners.
            object->addHook([journal](const RecordingListener::Call& call) {
                if (call.kind != "disposing") {
                    journal->push_back(call.kind == "change" ? call.property : call.kind);
                }
            });
        }
    }
    // Declared before ref because members are initialised in declaration order and ref is made
    // from object. The plain pointer does not keep the listener alive; ref does, for as long as
    // this holder exists.
    RecordingListener* object;
    Reference<Interface> ref;
    // A const holder still gives a mutable listener, which lets the tests keep their holders const
    // and add hooks to them.
    RecordingListener* operator->() const { return object; }
};
using HeldChange = Held<XPropertyChangeListener>;
using HeldModify = Held<XModifyListener>;

/// Each test has a fresh directory with one profile path and its own cache; it ends with every
/// test object gone once the cache has ended.
class ProfileCacheTest : public testing::Test {
protected:
    void TearDown() override {
        // The cache may still hold references to registered listeners and the manager, so it has
        // to end before the count is taken. The holders in the test body are gone by now, since
        // they were local to it.
        cache.reset();
        EXPECT_EQ(liveObjects(), 0) << "a test object outlived its test";
    }

    [[nodiscard]] std::string profilePath(const std::string& name = "test.ini") const {
        return (scratch.path() / name).string();
    }
    void writeFile(const std::string& content, const std::string& name = "test.ini") const {
        // Binary mode here and in fileBytes leaves line ends as they are, so that contents can be
        // compared byte for byte. The temporary stream is closed at the end of this statement,
        // before the cache opens the file.
        std::ofstream(profilePath(name), std::ios::binary) << content;
    }
    [[nodiscard]] std::string fileBytes(const std::string& name = "test.ini") const {
        std::ifstream in(profilePath(name), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    void openProfile(const std::string& content = "", const std::string& name = "test.ini") {
        writeFile(content, name);
        // The file is written anew before each open, so text left under the same name by an
        // earlier step is replaced. A failed assertion leaves only this helper: the test is marked
        // as failed, but its body goes on.
        ASSERT_TRUE(cache->open(profilePath(name).c_str(), vos::OProfile::TOption_ReadWrite));
    }
    // Tells a missing entry from an empty one: nothing when readValue fails, otherwise the whole
    // text, which no fixed buffer limits. A mail password that was never set comes back as "" and
    // not as nothing.
    [[nodiscard]] std::optional<std::string> read(const char* section, const char* entry) {
        String value;
        if (!cache->readValue(section, entry, value)) {
            return std::nullopt;
        }
        return value.str();
    }
    void listen(const std::string& name, const HeldChange& listener) {
        cache->impl_addPropertyChangeListener(wide(name), listener.ref);
    }

    ScratchDirectory scratch;
    // Declared after scratch and so destroyed before it: a cache with an open file does not
    // outlive the directory object, even where TearDown has not already ended it.
    std::unique_ptr<ProfileCache> cache = std::make_unique<ProfileCache>();
};

using Values = std::pair<std::optional<std::string>, std::optional<std::string>>;

// Gives old and new value of the change calls in order of delivery. {nothing, "x"} reads as a
// creation, {"old", nothing} as a removal; disposing calls are left out.
std::vector<Values> valuesOf(const RecordingListener& recorder) {
    std::vector<Values> values;
    for (const RecordingListener::Call& event : recorder.calls("change")) {
        values.emplace_back(textOf(event.oldValue), textOf(event.newValue));
    }
    return values;
}

// --- Which listeners an event reaches, and what it carries -------------------------------------

TEST_F(ProfileCacheTest, ListenerNamesMatchSectionOrEntryIgnoringAsciiCase) {
    struct Case {
        const char* registered;
        const char* section;
        const char* entry;
        std::vector<std::string> names; // property names received, in order
    };
    // A listener on a section is told the section's name alone, a listener on "section/entry" both
    // names joined by "/", in the writer's spelling. In the second row the listener stands under
    // "DIRECTORIES/work-path", the write goes to "directories" and "Work-Path", and the event says
    // "directories/Work-Path".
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
        // Written before the listener is registered, so that only the second write is recorded.
        // The rows share one open profile, and an earlier row may have left "new" in the same
        // entry; this sets it back, so the second write is a real change with a known old value.
        ASSERT_TRUE(cache->writeString(c.section, c.entry, "old"));
        const HeldChange listener;
        listen(c.registered, listener);
        ASSERT_TRUE(cache->writeString(c.section, c.entry, "new"));

        std::vector<std::string> names;
        for (const RecordingListener::Call& event : listener->calls("change")) {
            names.push_back(event.property);
            EXPECT_FALSE(event.source != nullptr);
            EXPECT_FALSE(event.further);
            EXPECT_EQ(event.handle, -1);
            EXPECT_EQ(textOf(event.oldValue), "old");
            EXPECT_EQ(textOf(event.newValue), "new");
        }
        EXPECT_EQ(names, c.names);
        // The cache lives on through all rows, so each listener is taken out under the name it was
        // registered with. Otherwise the registrations would pile up and go on receiving the
        // events of later rows.
        cache->impl_removePropertyChangeListener(wide(c.registered), listener.ref);
    }
}

TEST_F(ProfileCacheTest, SectionEventComesBeforeEntryEventAndModifyEventLast) {
    openProfile("[Directories]\nWork-Path=old\n");
    std::vector<std::string> journal;
    const HeldChange listener(&journal);
    const HeldModify modify(&journal);
    // Entry first and section second is the reverse of the expected order, so the order seen
    // cannot come from the order of registration. One listener stands under both names and gets
    // two calls from the one write.
    listen("Directories/Work-Path", listener);
    listen("Directories", listener);
    cache->impl_addModifyListener(modify.ref);

    ASSERT_TRUE(cache->writeString("Directories", "Work-Path", "new"));
    EXPECT_EQ(journal,
              (std::vector<std::string>{"Directories", "Directories/Work-Path", "modified"}));
}

TEST_F(ProfileCacheTest, PaddedNamesReachTheListenersOfTheTrimmedNames) {
    openProfile("[Directories]\nWork-Path=old\n");
    std::vector<std::string> journal;
    const HeldChange listener(&journal);
    const HeldModify modify(&journal);
    listen("Directories", listener);
    listen("Directories/Work-Path", listener);
    cache->impl_addModifyListener(modify.ref);

    // The padding is dropped for the lookup in the file as well: this write finds the existing
    // Work-Path=old and is a change, not a creation. The removal, padded in another way, then
    // finds "new".
    ASSERT_TRUE(cache->writeString(" Directories ", "Work-Path", "new"));
    ASSERT_TRUE(cache->removeEntry("Directories\t", " Work-Path"));
    EXPECT_EQ(journal,
              (std::vector<std::string>{" Directories ", " Directories /Work-Path", "modified",
                                        "Directories\t", "Directories\t/ Work-Path", "modified"}));
    // Each step shows its pair twice, because the one listener is registered for the section and
    // for the entry. Modify events carry no values here and do not appear.
    EXPECT_EQ(valuesOf(*listener.object),
              (std::vector<Values>{{"old", "new"}, {"old", "new"}, {"new", {}}, {"new", {}}}));
}

TEST_F(ProfileCacheTest, EventsOnlyForWhatHappened) {
    using Action = std::function<bool(ProfileCache&)>;
    const std::optional<std::string> none;
    struct Case {
        const char* what;
        Action action;
        bool result;
        // Expected old and new values in order; an empty list means the action must stay silent.
        std::vector<Values> events;
    };
    // The rows start from Work-Path=old and no Explorer, so a write to Work-Path is a change and
    // one to Explorer a creation. Values are compared exactly: "OLD" over "old" is announced,
    // while "old" over "old" succeeds in silence. Creating an empty text is still an event, from
    // nothing to "". writeBool and writeIdent succeed here without any event, although Work-Path
    // is a watched entry.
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
             const char* const texts[] = {"first", "second", nullptr};
             return c.writeIdent("Directories", "Work-Path", 1, texts, 2);
         },
         true,
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new cache and a rewritten file for each row keep its entries, registrations and held
        // values from reaching the next one.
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
        EXPECT_EQ(valuesOf(*listener.object), c.events);
        // Both entries are watched keys: each event is followed by one modify event.
        std::vector<std::string> expected;
        for (std::size_t i = 0; i < c.events.size(); ++i) {
            expected.insert(expected.end(), {"Directories", "modified"});
        }
        EXPECT_EQ(journal, expected);
        // The cache still has this row's listeners registered, and their hooks write to this row's
        // journal through a plain pointer, so the cache ends before the journal goes out of scope.
        cache.reset();
    }
}

TEST_F(ProfileCacheTest, NothingIsAnnouncedWhileNoProfileIsOpen) {
    const HeldChange listener;
    const HeldModify modify;
    // Registering needs no open profile. What fails below is the write and the removal themselves,
    // and a failed operation announces nothing.
    listen("Directories", listener);
    cache->impl_addModifyListener(modify.ref);

    EXPECT_FALSE(cache->writeString("Directories", "Work-Path", "x"));
    EXPECT_FALSE(cache->removeEntry("Directories", "Work-Path"));
    EXPECT_TRUE(listener->calls("change").empty());
    EXPECT_TRUE(modify->calls("modified").empty());
}

TEST_F(ProfileCacheTest, ReadOnlyProfileAnnouncesNothingAndStaysUntouched) {
    const std::string content =
        "[INet]\r\nMailPassword=filesecret\r\n[Directories]\r\nExplorer=old";
    writeFile(content);
    ASSERT_TRUE(cache->open(profilePath().c_str(), vos::OProfile::TOption_ReadOnly));
    const HeldChange listener;
    const HeldModify modify;
    listen("Directories", listener);
    cache->impl_addModifyListener(modify.ref);

    EXPECT_EQ(read("INet", "MailPassword"), "filesecret");
    // Explorer exists and Bookmark-Dir does not, so both a change and a creation are tried. Both
    // entries are watched, so the modify listener would hear of either one if it were carried out.
    EXPECT_FALSE(cache->writeString("Directories", "Explorer", "new"));
    EXPECT_FALSE(cache->writeString("Directories", "Bookmark-Dir", "new"));
    EXPECT_FALSE(cache->removeEntry("Directories", "Explorer"));
    EXPECT_TRUE(listener->calls("change").empty());
    EXPECT_TRUE(modify->calls("modified").empty());
    // The bytes are compared after closing, so a change held back until then would show. The
    // comparison covers the password line that was read above, the "\r\n" line ends and the
    // missing line end after the last entry.
    cache->close();
    EXPECT_EQ(fileBytes(), content);
}

TEST_F(ProfileCacheTest, ValuesAreReadAndAnnouncedWhole) {
    openProfile();
    const HeldChange listener;
    listen("Long", listener);
    // With 5000 + 4 = 5004 characters, the two texts part only in the last one ("tail" and
    // "taiL"). A comparison of shortened copies would find them equal and drop the second event.
    std::string first(5000, 'a');
    first += "tail";
    std::string second = first;
    second.back() = 'L'; // differs only far beyond any 1024-byte buffer

    ASSERT_TRUE(cache->writeString("Long", "Value", first.c_str()));
    ASSERT_TRUE(cache->writeString("Long", "Value", second.c_str()));
    // The same text in full once more, which is silent: three writes and one removal give three
    // events.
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
    std::memset(buffer, 'x', sizeof buffer);
    // A value that does not fit is cut and still counts as read: 1024 bytes take 1023 of the 5000
    // characters and the closing NUL. The buffer was filled with 'x' beforehand, so that NUL has
    // to come from the call.
    EXPECT_TRUE(cache->readString("Long", "Value", buffer, sizeof buffer, nullptr));
    EXPECT_EQ(std::string(buffer), value.substr(0, 1023));

    // With no default given, a missing entry is reported as false, yet the buffer is still set to
    // empty text, so the value of the read before does not linger in it.
    EXPECT_FALSE(cache->readString("Long", "Missing", buffer, sizeof buffer, nullptr));
    EXPECT_STREQ(buffer, "");
}

TEST_F(ProfileCacheTest, ModifyEventsFollowChangesOfWatchedKeysOnly) {
    struct Case {
        const char* section;
        const char* entry;
        bool watched;
    };
    // Exactly three entries of Directories are watched, and the names must match as a whole:
    // "Work-Path2" and "Directory" are no matches for similar names, and section and entry cannot
    // be swapped.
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
        // In the first row this is true before anything has been written: the answer depends on
        // the pair of names, not on whether the entry has been changed.
        EXPECT_EQ(cache->impl_isModified(c.section, c.entry), c.watched);
        const HeldModify modify;
        cache->impl_addModifyListener(modify.ref);
        // Creation, change and removal count as one modification each, hence 3 events for a
        // watched key. The removal also clears the entry for later rows that spell the same key
        // differently, so that their first write is a creation again.
        ASSERT_TRUE(cache->writeString(c.section, c.entry, "created"));
        ASSERT_TRUE(cache->writeString(c.section, c.entry, "changed"));
        ASSERT_TRUE(cache->removeEntry(c.section, c.entry));
        ASSERT_EQ(modify->calls("modified").size(), c.watched ? 3U : 0U);
        for (const RecordingListener::Call& event : modify->calls("modified")) {
            EXPECT_EQ(event.source, manager.get());
        }
        cache->impl_removeModifyListener(modify.ref);
    }
}

TEST_F(ProfileCacheTest, ModifyEventWithoutManagerHasNoSource) {
    openProfile();
    const HeldModify modify;
    cache->impl_addModifyListener(modify.ref);
    // The event is delivered even though no manager was ever set; only its source stays null.
    ASSERT_TRUE(cache->writeString("Directories", "Explorer", "x"));
    ASSERT_EQ(modify->calls("modified").size(), 1U);
    EXPECT_FALSE(modify->calls("modified")[0].source != nullptr);
}

// --- Registration and disposal ------------------------------------------------------------------

TEST_F(ProfileCacheTest, RemovalMatchesNamesIgnoringCaseAndIgnoresStrangers) {
    openProfile();
    const HeldChange removed;
    const HeldChange kept;
    const HeldChange stranger;
    const HeldModify modify;
    const HeldModify strangerModify;
    listen("DIRECTORIES", removed);
    listen("Directories", kept);
    cache->impl_addModifyListener(modify.ref);

    // Only this removal names a registered pair, so one of the two listeners on the section goes.
    // The next three, with an unregistered listener, an unknown name and an unregistered modify
    // listener, must change nothing: kept and modify get their one event each from the write that
    // follows.
    cache->impl_removePropertyChangeListener(wide("directories"), removed.ref);
    cache->impl_removePropertyChangeListener(wide("Directories"), stranger.ref);
    cache->impl_removePropertyChangeListener(wide("No such name"), kept.ref);
    cache->impl_removeModifyListener(strangerModify.ref);
    ASSERT_TRUE(cache->writeString("DIRECTORIES", "Explorer", "x"));
    EXPECT_TRUE(removed->calls("change").empty());
    EXPECT_EQ(kept->calls("change").size(), 1U);
    EXPECT_EQ(modify->calls("modified").size(), 1U);

    cache->impl_removeModifyListener(modify.ref);
    ASSERT_TRUE(cache->writeString("Directories", "Explorer", "y"));
    EXPECT_EQ(modify->calls("modified").size(), 1U);
}

TEST_F(ProfileCacheTest, DisposalTellsEveryListenerAndEndsDelivery) {
    openProfile();
    const XInterfaceRef manager(new Manager);
    cache->impl_setConfigManagerReference(manager.get());
    const HeldChange section;
    const HeldChange entry;
    const HeldModify modify;
    listen("Directories", section);
    listen("Directories/Explorer", entry);
    cache->impl_addModifyListener(modify.ref);

    // The source of the event is handed on to the section, entry and modify listeners, which then
    // hear of no further change. The profile stays open through this, so the writes below still
    // succeed.
    cache->impl_disposing(EventObject{manager});
    for (const RecordingListener* listener : {section.object, entry.object, modify.object}) {
        const std::vector<RecordingListener::Call> disposals = listener->calls("disposing");
        ASSERT_EQ(disposals.size(), 1U);
        EXPECT_EQ(disposals[0].source, manager.get());
    }
    ASSERT_TRUE(cache->writeString("Directories", "Explorer", "x"));
    EXPECT_TRUE(section->calls("change").empty());
    EXPECT_TRUE(entry->calls("change").empty());
    EXPECT_TRUE(modify->calls("modified").empty());

    const HeldChange later;
    listen("Directories", later);
    ASSERT_TRUE(cache->writeString("Directories", "Explorer", "y"));
    EXPECT_EQ(later->calls("change").size(), 1U);
}

// --- Listeners that call back, throw, or run while other threads work ---------------------------

/// Registers a listener from another thread and waits for it: this only returns when no other
/// thread holds the cache mutex.
void registerFromAnotherThread(ProfileCache& cache) {
    const HeldModify other;
    // The registration runs on a second thread because a recursive mutex would let its own holder
    // in again and prove nothing. If the mutex were held elsewhere until this call returned, join
    // would wait for ever: the test would hang, not fail.
    std::thread([&] { cache.impl_addModifyListener(other.ref); }).join();
    cache.impl_removeModifyListener(other.ref);
}

TEST_F(ProfileCacheTest, ListenerMayCallBackIntoTheCache) {
    openProfile("[Directories]\nExplorer=old\n");
    const HeldChange first;
    const HeldChange second;
    const HeldModify modify;
    std::optional<std::string> seen;
    // Runs inside writeString, when the new value is already stored and can be read back. It also
    // changes the set of listeners while an event is being delivered: the one added here must miss
    // the current event, and the one taken out must get no later one.
    first->addHook("change", [&] {
        seen = read("Directories", "Explorer");
        listen("Directories", second);
        cache->impl_removePropertyChangeListener(wide("Directories"), first.ref);
    });
    // The cache drops its registration while this listener is still running; the reference in the
    // holder keeps the object alive until the call is over.
    modify->addHook("modified", [&] { cache->impl_removeModifyListener(modify.ref); });
    listen("Directories", first);
    cache->impl_addModifyListener(modify.ref);

    ASSERT_TRUE(cache->writeString("Directories", "Explorer", "new"));
    EXPECT_EQ(seen, "new");
    // After both writes each count is 1: first heard only of "new", second only of "newer", and
    // modify took itself out during the first write.
    ASSERT_TRUE(cache->writeString("Directories", "Explorer", "newer"));
    EXPECT_EQ(first->calls("change").size(), 1U);
    EXPECT_EQ(second->calls("change").size(), 1U);
    EXPECT_EQ(modify->calls("modified").size(), 1U);
}

TEST_F(ProfileCacheTest, PropertyListenersRunWithoutTheCacheMutex) {
    openProfile();
    const HeldChange listener;
    // If the cache called its listeners with the mutex held, the helper's thread could not
    // register and the write below would never return.
    listener->addHook("change", [&] { registerFromAnotherThread(*cache); });
    listen("Directories", listener);
    ASSERT_TRUE(cache->writeString("Directories", "Work-Path", "x"));
    EXPECT_EQ(listener->calls("change").size(), 1U);
}

TEST_F(ProfileCacheTest, ListenerExceptionReachesTheWriterWithTheMutexReleased) {
    for (const bool fromModifyListener : {false, true}) {
        SCOPED_TRACE(fromModifyListener ? "modify listener" : "property change listener");
        cache = std::make_unique<ProfileCache>();
        openProfile("[Directories]\nWork-Path=old\n");
        const HeldChange section;
        const HeldChange entry;
        const HeldModify modify;
        const auto fail = [] { throw RuntimeException(); };
        if (fromModifyListener) {
            modify->addHook("modified", fail);
        } else {
            section->addHook("change", fail);
        }
        listen("Directories", section);
        listen("Directories/Work-Path", entry);
        cache->impl_addModifyListener(modify.ref);

        // The exception passes out through writeString, but it does not undo the write: the new
        // value is in place when the caller sees the failure.
        EXPECT_THROW(cache->writeString("Directories", "Work-Path", "new"), RuntimeException);
        EXPECT_EQ(read("Directories", "Work-Path"), "new");
        // An exception ends the delivery. The section listener comes first, so when it throws,
        // neither the entry listener nor the modify listener is reached (0 and 0). When the modify
        // listener throws, the entry listener has already had its call, and the throwing call
        // itself is recorded too (1 and 1).
        EXPECT_EQ(entry->calls("change").size(), fromModifyListener ? 1U : 0U);
        EXPECT_EQ(modify->calls("modified").size(), fromModifyListener ? 1U : 0U);
        // Needs the mutex on another thread, so it would block here if the exception had left the
        // mutex locked.
        registerFromAnotherThread(*cache);
        cache.reset();
    }
}

TEST_F(ProfileCacheTest, ConcurrentWritersAndRegistrations) {
    constexpr int writers = 4;
    constexpr int rounds = 200;
    // Each writer has an entry of its own, so no writer changes the value another one compares
    // with. The section listener hears all four, but "Other" is not a watched entry and brings no
    // modify events.
    const char* const entries[writers] = {"Bookmark-Dir", "Work-Path", "Explorer", "Other"};
    openProfile();
    const HeldChange listener;
    const HeldModify modify;
    listen("Directories", listener);
    cache->impl_addModifyListener(modify.ref);
    vos::OMutex registryMutex; // the registry's mutex, held by every writer
    std::atomic<bool> writing{true};

    std::vector<std::thread> threads;
    for (int w = 0; w < writers; ++w) {
        threads.emplace_back([&, w] {
            for (int round = 0; round < rounds; ++round) {
                // Only the writers take this mutex, so their writes run one after another, while
                // the registrations below take no part in it and may fall into the middle of a
                // write.
                const vos::OGuard guard(registryMutex);
                // The number differs from that of the round before, so each write is a real
                // change. Writing the same text again would be silent and spoil the count at the
                // end.
                const std::string value = std::to_string(round);
                EXPECT_TRUE(cache->writeString("Directories", entries[w], value.c_str()));
            }
        });
    }
    std::thread registrations([&] {
        const HeldChange passing;
        const HeldModify passingModify;
        // Adds and removes listeners for as long as there are writers. How many events the passing
        // listeners catch depends on timing and is not checked; the counts of the two lasting
        // listeners must not suffer from it.
        while (writing.load()) {
            listen("directories", passing);
            cache->impl_addModifyListener(passingModify.ref);
            cache->impl_removePropertyChangeListener(wide("DIRECTORIES"), passing.ref);
            cache->impl_removeModifyListener(passingModify.ref);
        }
    });
    for (std::thread& thread : threads) {
        thread.join();
    }
    // Cleared only after all writers have been joined; the registration thread loops until it sees
    // this, so it has to come before the join below.
    writing.store(false);
    registrations.join();

    // The section listener gets 4 * 200 = 800 events, none lost or doubled. Three of the four
    // entries are watched, which makes 3 * 200 = 600 modify events.
    EXPECT_EQ(listener->calls("change").size(), std::size_t{writers * rounds});
    EXPECT_EQ(modify->calls("modified").size(), std::size_t{(writers - 1) * rounds});
}

// --- The mail password --------------------------------------------------------------------------

TEST_F(ProfileCacheTest, UnsetPasswordReadsAsExistingEmptyText) {
    openProfile();
    char buffer[16];
    std::strcpy(buffer, "garbage");
    // A password that was never set counts as present, so the read succeeds and the default is not
    // used. The text put into the buffer beforehand shows that the call really empties it.
    EXPECT_TRUE(cache->readString("INet", "MailPassword", buffer, sizeof buffer, "fallback"));
    EXPECT_STREQ(buffer, "");
    EXPECT_EQ(read("INet", "MailPassword"), "");
}

TEST_F(ProfileCacheTest, PasswordReadIsCutToTheBuffer) {
    openProfile();
    ASSERT_TRUE(cache->writeString("INet", "MailPassword", "abcdef"));
    // A buffer of n bytes takes n - 1 characters and the closing NUL: 4 gives "abc", 6 gives
    // "abcde", and 7 is the first size to hold all six letters. Size 1 has room for the NUL alone.
    // A cut password still counts as read.
    const std::pair<std::uint32_t, const char*> cases[] = {
        {1, ""}, {4, "abc"}, {6, "abcde"}, {7, "abcdef"}, {64, "abcdef"}};
    for (const auto& [size, expected] : cases) {
        SCOPED_TRACE(size);
        std::vector<char> buffer(size, 'x');
        EXPECT_TRUE(cache->readString("INet", "MailPassword", buffer.data(), size, nullptr));
        EXPECT_STREQ(buffer.data(), expected);
    }
}

// readBool and readIdent read the profile directly, and the password's held value for it.
TEST_F(ProfileCacheTest, TypedReadsOfThePasswordReadTheHeldValue) {
    openProfile("[INet]\nMailPassword=yes\n[s]\nflag=on\ncolor=Green\n");
    // The texts are numbered from the 1 passed to readIdent, so "green" is 2, and both "Green" and
    // "GREEN" match it. The null pointer ends the list, and 9 is the default for a text that is
    // not in it.
    const char* const colors[] = {"red", "green", nullptr};
    EXPECT_TRUE(cache->readBool("INet", "MailPassword", false));
    EXPECT_TRUE(cache->readBool("s", "flag", false));
    EXPECT_EQ(cache->readIdent("s", "color", 1, colors, 9), 2u);
    ASSERT_TRUE(cache->writeString("INet", "MailPassword", "GREEN"));
    EXPECT_EQ(cache->readIdent(" inet ", "mailpassword", 1, colors, 9), 2u);
    // "GREEN" is no truth value, so the default comes back. Asking with false and with true tells
    // this from a fixed answer.
    EXPECT_FALSE(cache->readBool("INet", "MailPassword", false));
    EXPECT_TRUE(cache->readBool("INet", "MailPassword", true));
    cache->close();
    // Neither the line the file came with nor the value written later is left in the file after
    // closing.
    EXPECT_EQ(fileBytes().find("MailPassword"), std::string::npos);
}

TEST_F(ProfileCacheTest, FileCopyOfThePasswordIsTakenIntoMemorySilently) {
    const HeldChange listener;
    // Registered before the profile is opened, so that an event sent during the opening would be
    // recorded as well.
    listen("INet", listener);
    openProfile("[INet]\nServer=mail\nMailPassword=filesecret\n");

    EXPECT_EQ(read("INet", "MailPassword"), "filesecret");
    // The repeated read shows that taking the value over from the file does not use it up.
    EXPECT_EQ(read("INet", "MailPassword"), "filesecret");
    EXPECT_TRUE(listener->calls("change").empty());
    cache->close();
    // Only the password line is gone; its section and the other entry stay as they were.
    EXPECT_EQ(fileBytes(), "[INet]\nServer=mail\n");
}

TEST_F(ProfileCacheTest, PasswordOutlivesTheProfileUntilAnotherFileBringsOne) {
    openProfile("", "first.ini");
    ASSERT_TRUE(cache->writeString("INet", "MailPassword", "memsecret"));
    cache->close();
    // This file has no password, so the one held from the first profile stays. The third file has
    // one, and it replaces the held value; it is opened without closing the second profile first.
    openProfile("[Other]\nkey=1\n", "second.ini");
    EXPECT_EQ(read("INet", "MailPassword"), "memsecret");
    openProfile("[INet]\nMailPassword=filesecret\n", "third.ini");
    EXPECT_EQ(read("INet", "MailPassword"), "filesecret");
}

TEST_F(ProfileCacheTest, PasswordChangesAndRemovalAreAnnounced) {
    openProfile("[INet]\nMailPassword=filesecret\n");
    const HeldChange listener;
    listen("INet/MailPassword", listener);

    EXPECT_TRUE(cache->writeString("INet", "MailPassword", "second"));
    // Repeating the text succeeds without an event, while a null text is refused and leaves
    // "second" in place.
    EXPECT_TRUE(cache->writeString("INet", "MailPassword", "second"));
    EXPECT_FALSE(cache->writeString("INet", "MailPassword", nullptr));
    EXPECT_EQ(read("INet", "MailPassword"), "second");
    EXPECT_TRUE(cache->removeEntry("INet", "MailPassword"));
    EXPECT_EQ(read("INet", "MailPassword"), "");
    EXPECT_FALSE(cache->removeEntry("INet", "MailPassword"));
    EXPECT_TRUE(cache->writeString("INet", "MailPassword", "third"));
    // The first old value is the file's copy, although nothing had read it before the write. The
    // removal reports void as the new value, but the next write reports "" as the old one: a
    // missing password counts as empty text, where an ordinary entry would be created from void.
    // The repeated write, the refused one and the second removal add nothing.
    EXPECT_EQ(
        valuesOf(*listener.object),
        (std::vector<Values>{{"filesecret", "second"}, {"second", std::nullopt}, {"", "third"}}));
}

TEST_F(ProfileCacheTest, PasswordNeverReachesTheDisk) {
    using Steps = std::function<void(ProfileCache&)>;
    struct Case {
        const char* what;
        const char* content;
        Steps steps;
    };
    const std::string path = profilePath();
    // The rows bring the password in through the file, through a write or through both, each with
    // a step that changes or flushes the profile. All contents hold keep=1, which must survive the
    // removal of the password.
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
             ASSERT_TRUE(c.open(path.c_str(), vos::OProfile::TOption_ReadWrite));
             // Gives the reopened file a change to save while the password from before the closing
             // is still held.
             EXPECT_TRUE(c.writeString("Other", "entry", "1"));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        cache = std::make_unique<ProfileCache>();
        openProfile(c.content);
        c.steps(*cache);
        EXPECT_TRUE(cache->flush());
        // Read while the cache still exists, because its end may write the file once more; the
        // loop below looks at the bytes from both moments.
        const std::string flushed = fileBytes();
        cache.reset();
        for (const std::string& bytes : {flushed, fileBytes()}) {
            // "secret" is part of both "filesecret" and "memsecret", so one search finds either.
            // The check for keep=1 rules out a file that holds no password only because it was
            // emptied.
            EXPECT_EQ(bytes.find("secret"), std::string::npos) << bytes;
            EXPECT_NE(bytes.find("keep=1"), std::string::npos) << bytes;
        }
    }
}

TEST_F(ProfileCacheTest, EverySpellingTheFileMatchesIsThePassword) {
    const std::pair<const char*, const char*> spellings[] = {
        {"INet", "MailPassword"}, // the reference: every row must behave as this one
        {"inet", "mailpassword"},   {"INET", "MAILPASSWORD"},    {"INet", "MailPassword "},
        {"INet", "\tMailPassword"}, {" iNeT\t", "MAILpassword"},
    };
    const std::string content = "[INet]\nServer=mail\n";
    for (const auto& [section, entry] : spellings) {
        // Joined as in an event's property name, with blanks and letter case untouched: the last
        // row expects " iNeT\t/MAILpassword", although the listener is registered as
        // "INet/MailPassword".
        const std::string name = std::string(section) + "/" + entry;
        SCOPED_TRACE(name);
        cache = std::make_unique<ProfileCache>();
        openProfile(content);
        const HeldChange listener;
        listen("INet/MailPassword", listener);

        // Two writes under the row's spelling and a read under the reference spelling show that
        // there is one held value. A spelling treated as an ordinary entry would leave the
        // reference reading "" and put a line into the file.
        EXPECT_TRUE(cache->writeString(section, entry, "firstsecret"));
        EXPECT_TRUE(cache->writeString(section, entry, "secondsecret"));
        EXPECT_EQ(read("INet", "MailPassword"), "secondsecret") << "it replaced the held one";
        EXPECT_EQ(read(section, entry), "secondsecret");
        ASSERT_TRUE(cache->flush());
        EXPECT_EQ(fileBytes(), content) << "nothing reached the disk";
        EXPECT_TRUE(cache->removeEntry(section, entry));
        EXPECT_EQ(read("INet", "MailPassword"), "");

        // The first old value is "" and not void, since a password that was never set reads as
        // empty text.
        EXPECT_EQ(valuesOf(*listener.object),
                  (std::vector<Values>{{"", "firstsecret"},
                                       {"firstsecret", "secondsecret"},
                                       {"secondsecret", std::nullopt}}));
        for (const RecordingListener::Call& event : listener->calls("change")) {
            EXPECT_EQ(event.property, name) << "the writer's spelling";
        }
        cache.reset();
        EXPECT_EQ(fileBytes(), content);
    }
}

TEST_F(ProfileCacheTest, FileCopyUnderAnotherSpellingIsTakenIntoMemory) {
    const HeldChange listener;
    listen("INet", listener);
    openProfile("[inet]\n mailpassword\t= filesecret\nServer=mail\n");
    // The file spells the entry in lower case with blanks around it, and the read uses a third
    // spelling; both must lead to the same held password. The whole line, blanks included, is then
    // gone from the file.
    EXPECT_EQ(read("INET", "MailPassword "), "filesecret");
    EXPECT_TRUE(listener->calls("change").empty());
    cache->close();
    EXPECT_EQ(fileBytes(), "[inet]\nServer=mail\n");
}

/// The names of a NUL-separated list that fill(buffer, size) gives after a size query; "!" ends
/// a list whose byte count disagreed with what was written.
std::vector<std::string> listed(const std::function<std::uint32_t(char*, std::uint32_t)>& fill) {
    const std::uint32_t size = fill(nullptr, 0);
    // The extra 8 bytes and the 'x' filling keep the first NUL from being there by accident: a
    // terminator found in the list must have been written by fill.
    std::vector<char> bytes(size + 8, 'x');
    const std::uint32_t used = size == 0 ? 0 : fill(bytes.data(), size);
    std::vector<std::string> names;
    // The list is each name with its NUL, then one more NUL. For "Other\0INet\0\0", 12 bytes, at
    // takes the values 0, 6 and 11 and stops there, as 11 + 1 is not below 12. Adding to at, and
    // not subtracting from used, keeps the unsigned test right when used is 0.
    for (std::uint32_t at = 0; at + 1 < used; at += names.back().size() + 1) {
        names.emplace_back(bytes.data() + at);
    }
    if (used != size || (used > 0 && bytes[used - 1] != '\0')) {
        names.emplace_back("!");
    }
    return names;
}

TEST_F(ProfileCacheTest, HeldPasswordIsListedInItsSection) {
    using Names = std::vector<std::string>;
    struct Case {
        const char* what;
        const char* content;
        const char* written; // password written before listing, or null
        Names sections;
        Names entries; // of "inet"
    };
    // The held password comes after the file's own entries: in the second row it stood before
    // Server in the file but is listed behind it. A section the file lacks is added at the end,
    // and one it has is not listed twice. An empty password is not listed at all, even when it was
    // written.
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
        // A held password alone is enough to make the section exist. Only the last row expects
        // false: its password is empty and the file has no such section.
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
    // "Other\0" takes 6 bytes, "INet\0" 5 and the closing NUL 1, so 12 is the smallest size that
    // holds both. With 10 the result was 6 + 1 = 7, the bytes used and not the bytes needed.
    EXPECT_EQ(cache->getSections(nullptr, buffer, 12), 12U);
    EXPECT_EQ(std::string(buffer, 12), std::string("Other\0INet\0\0", 12));

    // Once the profile is closed, the held password no longer adds a section or an entry to the
    // lists, though it can still be read.
    cache->close();
    EXPECT_EQ(cache->getSections(nullptr, nullptr, 0), 0U);
    EXPECT_EQ(cache->getSectionEntries("INet", nullptr, 0), 0U);
    EXPECT_FALSE(cache->hasSection("INet"));
    EXPECT_EQ(read("INet", "MailPassword"), "memsecret") << "the password outlives the file";
}

TEST_F(ProfileCacheTest, ReadOnlyFileCopyIsListedOnce) {
    writeFile("[INet]\nmailpassword=filesecret\n");
    ASSERT_TRUE(cache->open(profilePath().c_str(), vos::OProfile::TOption_ReadOnly));
    EXPECT_EQ(read("INet", "MailPassword"), "filesecret");
    // A read-only file keeps its password line, so the entry is already among the file's own. It
    // must appear once, in the file's spelling, with no second "MailPassword" added for the held
    // value.
    EXPECT_EQ(
        listed([&](char* b, std::uint32_t n) { return cache->getSectionEntries("INet", b, n); }),
        std::vector<std::string>{"mailpassword"});
}

} // namespace
