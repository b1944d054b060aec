/*
 * Checks two kinds of factory around the same creation function: one calls it for every request,
 * the other keeps the first object and hands it out again. createProbe reports through two
 * globals, creations for the number of calls and failNext to make one call throw. The fixture
 * resets only creations, so a test that sets failNext must also make the request that uses it up.
 */
#include "quellon/runtime/ServiceFactory.hpp"
#include "quellon/runtime/RuntimeException.hpp"
#include "quellon/runtime/XServiceInfo.hpp"
#include "tests/support/RecordingListener.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <latch>
#include <thread>
#include <vector>

namespace {

std::atomic<int> creations{0};
std::atomic<bool> failNext{false};

/// Creation function of the tests: counts its calls; throws once when failNext is set.
XInterfaceRef createProbe(const XMultiServiceFactoryRef&) {
    // Counted before the possible throw, so a failed creation counts as well.
    ++creations;
    // exchange reads and clears the flag in one atomic step, so one setting makes exactly one call
    // throw.
    if (failNext.exchange(false)) {
        throw RuntimeException();
    }
    return XInterfaceRef(static_cast<XPropertyChangeListener*>(new RecordingListener));
}

Sequence<rtl::OUString> serviceNames() {
    Sequence<rtl::OUString> names(OUString_getReflection(), 1);
    names[0] = rtl::OUString::createFromAscii("test.Probe");
    return names;
}

class ServiceFactoryTest : public testing::Test {
protected:
    // The counter is global and would otherwise carry over from an earlier test in the same
    // process.
    ServiceFactoryTest() { creations = 0; }

    [[nodiscard]] static XSingleServiceFactoryRef single() {
        return usr::createSingleFactory(XMultiServiceFactoryRef(), implementation(), createProbe,
                                        serviceNames());
    }
    [[nodiscard]] static XSingleServiceFactoryRef oneInstance() {
        return usr::createOneInstanceFactory(XMultiServiceFactoryRef(), implementation(),
                                             createProbe, serviceNames());
    }
    static rtl::OUString implementation() { return rtl::OUString::createFromAscii("test.Impl"); }

    NoListenerLeft noListenerLeft_;
};

TEST_F(ServiceFactoryTest, SingleFactoryMakesANewObjectForEveryRequest) {
    const XSingleServiceFactoryRef factory = single();
    // first stays held while the second object is made; if it were released, the new object could
    // get the same address and the comparison of pointers would fail.
    const XInterfaceRef first = factory->createInstance();
    const XInterfaceRef second = factory->createInstanceWithArguments(Sequence<UsrAny>(1));
    ASSERT_TRUE(first.is());
    EXPECT_NE(first.get(), second.get());
    EXPECT_EQ(creations.load(), 2);
}

TEST_F(ServiceFactoryTest, FactoriesTellTheirImplementationAndServiceNames) {
    for (const XSingleServiceFactoryRef& factory : {single(), oneInstance()}) {
        const XServiceInfoRef info(XInterfaceRef(factory), USR_QUERY);
        ASSERT_TRUE(info.is());
        EXPECT_EQ(info->getImplementationName(), implementation());
        EXPECT_TRUE(info->supportsService(rtl::OUString::createFromAscii("test.Probe")));
        // Service names are matched with case: the factory knows "test.Probe", not "test.probe".
        EXPECT_FALSE(info->supportsService(rtl::OUString::createFromAscii("test.probe")));
        EXPECT_EQ(info->getSupportedServiceNames(), serviceNames());
    }
}

TEST_F(ServiceFactoryTest, OneInstanceFactoryHandsOutOneObjectAndKeepsItWhileItLives) {
    XSingleServiceFactoryRef factory = oneInstance();
    // The returned reference is a temporary that ends with this statement. The raw pointer stays
    // valid only because the factory holds the object, which the next check confirms.
    Usr_XInterface* first = factory->createInstance().get();
    EXPECT_EQ(RecordingListener::live().load(), 1) << "the factory holds its instance";
    EXPECT_EQ(factory->createInstance().get(), first);
    EXPECT_EQ(factory->createInstanceWithArguments(Sequence<UsrAny>()).get(), first);
    EXPECT_EQ(creations.load(), 1);
    // The factory was the last holder, so its end must delete the object; first dangles from here
    // on.
    factory.clear();
    EXPECT_EQ(RecordingListener::live().load(), 0);
}

TEST_F(ServiceFactoryTest, OneInstanceFactoryTriesAgainAfterACreationThatThrew) {
    const XSingleServiceFactoryRef factory = oneInstance();
    failNext = true;
    EXPECT_THROW(static_cast<void>(factory->createInstance()), RuntimeException);
    EXPECT_TRUE(factory->createInstance().is());
    // One call that threw and one that succeeded: the failure must not be remembered as the
    // factory's instance.
    EXPECT_EQ(creations.load(), 2);
}

TEST_F(ServiceFactoryTest, OneInstanceFactoryCreatesOnceUnderConcurrentFirstRequests) {
    constexpr int kThreads = 8;
    constexpr int kRounds = 50;
    for (int round = 0; round < kRounds; ++round) {
        // The fixture's constructor ran once for the whole test, so each round resets the count
        // itself.
        creations = 0;
        const XSingleServiceFactoryRef factory = oneInstance();
        // Sized before the threads start and never resized; each thread writes only its own
        // element, so no lock is needed.
        std::vector<Usr_XInterface*> seen(kThreads, nullptr);
        // Releases the threads once all eight have arrived, so that their first requests overlap
        // as far as possible.
        std::latch start(kThreads);
        std::vector<std::thread> clients;
        for (int index = 0; index < kThreads; ++index) {
            // index is captured by value because the loop goes on changing it; what is captured by
            // reference outlives the threads, which are joined below.
            clients.emplace_back([&, index] {
                start.arrive_and_wait();
                seen[static_cast<std::size_t>(index)] = factory->createInstance().get();
            });
        }
        // Joining comes before the ASSERT lines, which may return from the test: destroying a
        // thread that is still joinable would terminate the process.
        for (std::thread& client : clients) {
            client.join();
        }
        ASSERT_EQ(creations.load(), 1) << "round " << round;
        for (Usr_XInterface* object : seen) {
            ASSERT_EQ(object, seen[0]) << "round " << round;
        }
    }
}

} // namespace
