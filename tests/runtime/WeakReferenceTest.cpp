/*
 * Checks that a weak reference yields a counted reference while the object lives and an empty one
 * afterwards, first on one thread and then with the last release racing against upgrades. The
 * racing tests make a new object in each round, since an object has only one last release, and
 * line their threads up with a latch. The raw pointer may be followed only while a counted
 * reference holds the object.
 */
#include "quellon/runtime/WeakReference.hpp"
#include "tests/support/RecordingListener.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <latch>
#include <thread>

namespace {

class WeakReferenceTest : public testing::Test {
protected:
    NoListenerLeft noListenerLeft_;
};

TEST_F(WeakReferenceTest, GivesTheObjectWhileItLivesAndNothingAfterwards) {
    RecordingListener* raw = nullptr;
    XPropertyChangeListenerRef strong = makeListener(raw);
    const usr::WeakReference<XPropertyChangeListener> weak(strong);
    const usr::WeakReference<XPropertyChangeListener> copy = weak;
    EXPECT_EQ(raw->getRefCount(), 1U) << "a weak reference must not keep the object alive";
    {
        // The upgrade takes a count of its own, 1 to 2. The block gives it back before strong is
        // cleared; otherwise the object would outlive that call.
        const XPropertyChangeListenerRef upgraded = copy.get();
        EXPECT_EQ(upgraded.get(), strong.get());
        EXPECT_EQ(raw->getRefCount(), 2U);
    }
    strong.clear();
    EXPECT_EQ(RecordingListener::live().load(), 0);
    EXPECT_FALSE(weak.get().is());
    EXPECT_FALSE(copy.get().is());
}

TEST_F(WeakReferenceTest, EmptyAndMovedFromWeakReferencesGiveNothing) {
    EXPECT_FALSE(usr::WeakReference<XPropertyChangeListener>().get().is());
    EXPECT_FALSE(
        usr::WeakReference<XPropertyChangeListener>(XPropertyChangeListenerRef()).get().is());
    RecordingListener* raw = nullptr;
    const XPropertyChangeListenerRef strong = makeListener(raw);
    usr::WeakReference<XPropertyChangeListener> first(strong);
    usr::WeakReference<XPropertyChangeListener> second(std::move(first));
    EXPECT_FALSE(first.get().is());
    EXPECT_TRUE(second.get().is());
    // A weak reference that was moved from can be assigned again and then works as before.
    first = second;
    EXPECT_EQ(first.get().get(), strong.get());
}

// The last release on one thread races with an upgrade on another: the upgrade must give either
// a working reference or an empty one, never an object that is being deleted. ThreadSanitizer and
// AddressSanitizer check what happens inside.
TEST_F(WeakReferenceTest, LastReleaseRacingWithAnUpgradeNeverGivesADeadObject) {
    constexpr int kRounds = 2000;
    // Only the test's own thread touches this, so it need not be atomic.
    int upgrades = 0;
    for (int round = 0; round < kRounds; ++round) {
        RecordingListener* raw = nullptr;
        XPropertyChangeListenerRef strong = makeListener(raw);
        const usr::WeakReference<XPropertyChangeListener> weak(strong);
        std::latch start(2);
        std::thread releaser([&] {
            start.arrive_and_wait();
            strong.clear();
        });
        start.arrive_and_wait();
        // When the upgrade wins, upgraded may be the last holder, and the object then ends on this
        // thread at the end of the if, before the live count is read.
        if (const XPropertyChangeListenerRef upgraded = weak.get(); upgraded.is()) {
            upgraded->propertyChange(PropertyChangeEvent{});
            ++upgrades;
        }
        // After the join strong is cleared and upgraded is gone, so whichever side won, no holder
        // remains and the checks below are certain.
        releaser.join();
        EXPECT_FALSE(weak.get().is());
        ASSERT_EQ(RecordingListener::live().load(), 0) << "round " << round;
    }
    // The number depends on timing, so it is recorded and not checked.
    RecordProperty("upgrades that won the race", upgrades);
}

TEST_F(WeakReferenceTest, ManyThreadsUpgradingWhileTheOwnerLetsGo) {
    constexpr int kThreads = 4;
    constexpr int kRounds = 300;
    for (int round = 0; round < kRounds; ++round) {
        RecordingListener* raw = nullptr;
        XPropertyChangeListenerRef strong = makeListener(raw);
        const usr::WeakReference<XPropertyChangeListener> weak(strong);
        // One more than the upgraders, because this thread waits too before it lets go.
        std::latch start(kThreads + 1);
        std::vector<std::thread> upgraders;
        for (int index = 0; index < kThreads; ++index) {
            upgraders.emplace_back([&] {
                start.arrive_and_wait();
                for (int attempt = 0; attempt < 20; ++attempt) {
                    // Copies the shared weak reference on several threads at once, so copying
                    // races with the release as well as upgrading does.
                    const usr::WeakReference<XPropertyChangeListener> local = weak;
                    if (const XPropertyChangeListenerRef upgraded = local.get(); upgraded.is()) {
                        // raw is safe to follow here because upgraded holds the object. Other
                        // threads may hold it too, so only the lower bound is known.
                        EXPECT_GE(raw->getRefCount(), 1U);
                    }
                }
            });
        }
        start.arrive_and_wait();
        // An upgrader may still hold the object after this, so the live count is read only once
        // all of them are joined.
        strong.clear();
        for (std::thread& upgrader : upgraders) {
            upgrader.join();
        }
        ASSERT_EQ(RecordingListener::live().load(), 0) << "round " << round;
    }
}

} // namespace
