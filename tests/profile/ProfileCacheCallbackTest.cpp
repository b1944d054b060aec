// ProfileCache's listeners that call back into the cache, throw, or run while other threads write
// and register: no listener runs with the cache mutex held.
#include "tests/profile/ProfileCacheTest.hpp"

#include "quellon/runtime/OGuard.hpp"
#include "quellon/runtime/OMutex.hpp"
#include "quellon/runtime/RuntimeException.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

/// Registers a listener from another thread and waits for it: this only returns when no other
/// thread holds the cache mutex.
void registerFromAnotherThread(ProfileCache& cache) {
    // Declared before the thread starts and kept until after the removal, so the reference stays
    // valid for the whole round trip.
    const HeldModify other;
    // The call has to come from a second thread: a mutex that its owner may lock again would let a
    // call from this thread through and prove nothing. If the calling thread does hold the cache
    // mutex, the new thread blocks and join() never returns, so a broken cache shows up as a hang,
    // not as a failed expectation.
    std::thread([&] { cache.impl_addModifyListener(other.ref); }).join();
    cache.impl_removeModifyListener(other.ref);
}

// Each hook changes the set of listeners that is being notified. The first write must still
// finish, and the second write then shows which registrations were left.
TEST_F(ProfileCacheTest, ListenerMayCallBackIntoTheCache) {
    openProfile("[Directories]\nExplorer=old\n");
    const HeldChange first;
    const HeldChange second;
    const HeldModify modify;
    std::optional<std::string> seen;
    first->addHook("change", [&] {
        // The hook reads the cache during the notification and must get "new", so the value has to
        // be stored before any listener is called.
        seen = read("Directories", "Explorer");
        listen("Directories", second);
        cache->impl_removePropertyChangeListener(wide("Directories"), first.ref);
    });
    modify->addHook("modified", [&] { cache->impl_removeModifyListener(modify.ref); });
    listen("Directories", first);
    cache->impl_addModifyListener(modify.ref);

    ASSERT_TRUE(cache->writeString("Directories", "Explorer", "new"));
    EXPECT_EQ(seen, "new");
    ASSERT_TRUE(cache->writeString("Directories", "Explorer", "newer"));
    EXPECT_EQ(first->calls("change").size(), 1U);
    // One call over two writes: second was registered during the first write's notification and
    // missed that event, then got the one for "newer". Listeners added by a hook therefore join
    // from the next change on.
    EXPECT_EQ(second->calls("change").size(), 1U);
    EXPECT_EQ(modify->calls("modified").size(), 1U);
}

TEST_F(ProfileCacheTest, PropertyListenersRunWithoutTheCacheMutex) {
    openProfile();
    const HeldChange listener;
    listener->addHook("change", [&] { registerFromAnotherThread(*cache); });
    listen("Directories", listener);
    ASSERT_TRUE(cache->writeString("Directories", "Work-Path", "x"));
    EXPECT_EQ(listener->calls("change").size(), 1U);
}

// The two rounds throw from different stages of one notification. The order is section listener,
// entry listener, modify listener, and an exception ends it at the point where it is thrown.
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

        EXPECT_THROW(cache->writeString("Directories", "Work-Path", "new"), RuntimeException);
        // The exception does not undo the write: the new value is stored before the listeners run.
        EXPECT_EQ(read("Directories", "Work-Path"), "new");
        // If the section listener throws, the entry and modify listeners are not reached, which
        // gives 0 and 0. If the modify listener throws, the entry listener has already had its
        // call and the throwing call itself is recorded, which gives 1 and 1.
        EXPECT_EQ(entry->calls("change").size(), fromModifyListener ? 1U : 0U);
        EXPECT_EQ(modify->calls("modified").size(), fromModifyListener ? 1U : 0U);
        // Would hang if the exception had left the cache mutex locked.
        registerFromAnotherThread(*cache);
        // Ends this round's cache while its listeners, which are locals of the loop body, still
        // exist.
        cache.reset();
    }
}

TEST_F(ProfileCacheTest, ConcurrentWritersAndRegistrations) {
    constexpr int writers = 4;
    constexpr int rounds = 200;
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
                // Writers take turns here, so what really overlaps is one writer with the
                // registering thread, which does not take this mutex.
                const vos::OGuard guard(registryMutex);
                const std::string value = std::to_string(round);
                EXPECT_TRUE(cache->writeString("Directories", entries[w], value.c_str()));
            }
        });
    }
    std::thread registrations([&] {
        const HeldChange passing;
        const HeldModify passingModify;
        while (writing.load()) {
            // Added as "directories" and removed as "DIRECTORIES": the removal finds the
            // registration only because names are matched without regard to ASCII case. The calls
            // that passing receives depend on timing and are not checked.
            listen("directories", passing);
            cache->impl_addModifyListener(passingModify.ref);
            cache->impl_removePropertyChangeListener(wide("DIRECTORIES"), passing.ref);
            cache->impl_removeModifyListener(passingModify.ref);
        }
    });
    for (std::thread& thread : threads) {
        thread.join();
    }
    // Must come after the writers are joined, so that registrations overlap all the writing, and
    // before the next join, which would otherwise wait forever.
    writing.store(false);
    registrations.join();

    // Each writer has its own entry and writes 0 to 199, so no write repeats the stored text and
    // each one is a change: 4 * 200 = 800 section events. The entry "Other" is not a watched key,
    // so modify events come from three writers only: 3 * 200 = 600.
    EXPECT_EQ(listener->calls("change").size(), std::size_t{writers * rounds});
    EXPECT_EQ(modify->calls("modified").size(), std::size_t{(writers - 1) * rounds});
}

} // namespace
