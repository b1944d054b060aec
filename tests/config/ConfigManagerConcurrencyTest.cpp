#include "quellon/runtime/InvalidRegistryException.hpp"
#include "quellon/runtime/InvalidValueException.hpp"
#include "quellon/runtime/WeakReference.hpp"
#include "quellon/runtime/XRegistryKey.hpp"
#include "tests/config/ConfigFixture.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <latch>
#include <string>
#include <thread>
#include <vector>

namespace config_test {
namespace {

/// Runs every job on its own thread, all released at once, and waits for them.
void runTogether(const std::vector<std::function<void()>>& jobs) {
    std::latch start(static_cast<std::ptrdiff_t>(jobs.size()));
    std::vector<std::thread> threads;
    for (const auto& job : jobs) {
        threads.emplace_back([&start, &job] {
            start.arrive_and_wait();
            job();
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
}

/// Runs step for each of count iterations. A registry exception is an allowed outcome of a step
/// (another thread closed or replaced the profile meanwhile); any other exception fails the test.
void repeat(int count, const std::function<void(int)>& step) {
    for (int i = 0; i < count; ++i) {
        try {
            step(i);
        } catch (const InvalidRegistryException&) {
        } catch (const InvalidValueException&) {
        }
    }
}

using ConfigManagerConcurrencyTest = ConfigFixture;

// Every operation that takes configMutex and the registry's mutex, in either order, runs on its
// own thread against one manager, while listeners call back into the manager during their
// delivery (under the registry's mutex, and for modify events under the cache mutex too). With
// two locks taken in opposite orders this would deadlock, and ThreadSanitizer reports any lock
// order inversion even where the timing happens to avoid one.
TEST_F(ConfigManagerConcurrencyTest, LocksNeverWaitForEachOther) {
    constexpr int Iterations = 400;
    const std::string content = "[User]\nLanguage=1031\n[Directories]\nWork-Path=$(user)/w\n";
    const std::string first = writeProfile("a/p.ini", content);
    const std::string second = writeProfile("b/p.ini", content);
    const ManagerRef manager = openManager(first);
    ConfigManager* const raw = manager.get();

    const auto callingBack = makeListener();
    callingBack->addHook([raw] {
        static_cast<void>(raw->substituteVariables(ou("$(workdirurl)$(user)")));
        raw->flush();
    });
    manager->addPropertyChangeListener(ou("Directories"), callingBack->asPropertyListener());
    manager->addModifyListener(callingBack->asModifyListener());
    const auto churning = makeListener();

    runTogether({
        [&] {
            repeat(Iterations, [&](int i) {
                if (i % 3 == 2) {
                    manager->close();
                } else {
                    manager->open(ou(i % 3 == 0 ? first : second), false, true);
                }
            });
        },
        [&] {
            repeat(Iterations, [&](int) {
                static_cast<void>(
                    substitute(*manager, "$(user)|$(workdirurl)|$(langid)|$(vlang)|$(prog)"));
            });
        },
        [&] { repeat(Iterations, [&](int) { manager->flush(); }); },
        [&] {
            repeat(Iterations, [&](int i) {
                const XRegistryKeyRef root = manager->getRootKey();
                if (!root.is()) {
                    return;
                }
                const XRegistryKeyRef entry = root->createKey(ou("Directories/Work-Path"));
                if (entry.is()) {
                    entry->setStringValue(ou("$(user)/w" + std::to_string(i)));
                    static_cast<void>(entry->getStringValue());
                }
            });
        },
        [&] {
            repeat(Iterations, [&](int i) {
                const std::string name = i % 2 == 0 ? "Directories/Work-Path" : "User";
                manager->addPropertyChangeListener(ou(name), churning->asPropertyListener());
                manager->addModifyListener(churning->asModifyListener());
                manager->removePropertyChangeListener(ou(name), churning->asPropertyListener());
                manager->removeModifyListener(churning->asModifyListener());
            });
        },
        [&] {
            repeat(Iterations / 10, [&](int) {
                manager->destroy();
                manager->open(ou(second), false, true);
            });
        },
    });

    manager->open(ou(first), false, true);
    EXPECT_EQ(substitute(*manager, "$(user)"), (directory() / "a").string());
    manager->close();
    EXPECT_EQ(substitute(*manager, "$(user)"), "$(user)");
    manager->disposing(EventObject{});
}

// The last release of a manager on one thread races the disposal of its service manager on
// another: the service manager either reaches the live manager or finds the registration gone,
// never a manager that has ended.
TEST_F(ConfigManagerConcurrencyTest, ReleaseRacesServiceManagerDisposal) {
    constexpr int Iterations = 100;
    const std::string profile = writeProfile("p.ini", "[A]\nx=1\n");
    for (int i = 0; i < Iterations; ++i) {
        TestServiceManager* raw = nullptr;
        XMultiServiceFactoryRef serviceManager = TestServiceManager::make(raw);
        ManagerRef manager(new ConfigManager(serviceManager));
        manager->open(ou(profile), false, false);
        const usr::WeakReference<XConfigManager> weak(
            XConfigManagerRef(static_cast<XConfigManager*>(manager.get())));
        runTogether({[&] { manager.clear(); }, [&] { raw->dispose(); }});
        EXPECT_FALSE(weak.get().is());
        EXPECT_EQ(raw->listenerCount(), 0U);
    }
}

} // namespace
} // namespace config_test
