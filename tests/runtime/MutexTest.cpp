/*
 * Checks who can take an OMutex at a given moment and when the guards give it back. The mutex is
 * reentrant, so its holder cannot find out by trying whether it is closed to others.
 * freeForOthers() therefore asks from a second thread, and the tests call it between their steps.
 */
#include "quellon/runtime/OClearableGuard.hpp"
#include "quellon/runtime/OGuard.hpp"
#include "quellon/runtime/OMutex.hpp"

#include <gtest/gtest.h>

#include <future>
#include <stdexcept>

namespace {

/// Whether another thread can take mutex at this moment (it lets go at once when it can).
bool freeForOthers(vos::IMutex& mutex) {
    // std::launch::async forces a separate thread. A deferred call would run inside get() on the
    // calling thread, which could take its own mutex again and would report it as free.
    return std::async(std::launch::async,
                      [&mutex] {
                          const bool taken = mutex.tryToAcquire();
                          if (taken) {
                              // Released on the thread that took it, so asking leaves the mutex as
                              // it was.
                              mutex.release();
                          }
                          return taken;
                      })
        .get();
}

TEST(OMutexTest, ReentrantForItsHolderAndClosedToOthersUntilFullyReleased) {
    vos::OMutex mutex;
    mutex.acquire();
    ASSERT_TRUE(mutex.tryToAcquire()) << "the holder takes it again";
    mutex.acquire();
    // The mutex has been taken three times by now, so it takes three releases to open it to
    // others.
    EXPECT_FALSE(freeForOthers(mutex));
    mutex.release();
    mutex.release();
    EXPECT_FALSE(freeForOthers(mutex)) << "still held once";
    mutex.release();
    EXPECT_TRUE(freeForOthers(mutex));
}

TEST(OMutexTest, GlobalMutexIsOneReentrantInstance) {
    vos::OMutex& global = vos::OMutex::getGlobalMutex();
    EXPECT_EQ(&global, &vos::OMutex::getGlobalMutex());
    // Asked from another thread, the address is the same, so the instance is not one per thread.
    EXPECT_EQ(&global,
              std::async(std::launch::async, [] { return &vos::OMutex::getGlobalMutex(); }).get());
    const vos::OGuard outer(global);
    const vos::OGuard inner(global);
    EXPECT_FALSE(freeForOthers(global));
}

TEST(GuardTest, GuardsReleaseWhenAnExceptionLeavesTheScope) {
    vos::OMutex mutex;
    EXPECT_THROW(
        {
            const vos::OGuard guard(mutex);
            throw std::runtime_error("leaving");
        },
        std::runtime_error);
    EXPECT_TRUE(freeForOthers(mutex));
    EXPECT_THROW(
        {
            vos::OClearableGuard guard(mutex);
            throw std::runtime_error("leaving");
        },
        std::runtime_error);
    EXPECT_TRUE(freeForOthers(mutex));
}

TEST(GuardTest, ClearableGuardLetsGoEarlyAndOnlyOnce) {
    vos::OMutex mutex;
    {
        vos::OClearableGuard guard(mutex);
        EXPECT_FALSE(freeForOthers(mutex));
        guard.clear();
        EXPECT_TRUE(freeForOthers(mutex));
        guard.clear();
        mutex.acquire(); // held by the test itself now; the guard's end must not release it
    }
    // A release by the guard's destructor would have undone the acquire above, and the mutex would
    // be free here.
    EXPECT_FALSE(freeForOthers(mutex));
    mutex.release();
}

} // namespace
