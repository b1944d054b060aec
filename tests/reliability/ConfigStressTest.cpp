// Sixteen threads on one configuration manager for a bounded time (QUELLON_STRESS_SECONDS, 3 by
// default), mixing reads, writes, deletions, listings, closeKey, close and open, flush and
// substituteVariables, while listeners call back into the registry and register and remove
// listeners during their deliveries. Built with ThreadSanitizer this shows data races and lock
// order inversions; in every build it shows deadlocks (a watchdog), crashes, and listeners that
// see an event twice, on the wrong thread, or with the wrong value. A last phase with the
// profile kept open checks that each listener sees every one of its events exactly once.
#include "quellon/config/ConfigManager.hpp"
#include "quellon/runtime/InvalidRegistryException.hpp"
#include "quellon/runtime/InvalidValueException.hpp"
#include "quellon/runtime/TextConversion.hpp"
#include "quellon/runtime/XMultiServiceFactory.hpp"
#include "quellon/runtime/XRegistryKey.hpp"
#include "tests/support/RecordingListener.hpp"
#include "tests/support/ScratchDirectory.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int threadCount = 16;
constexpr int finalWrites = 200;
constexpr std::size_t maxChurningListeners = 32;
/// How long the threads may take beyond their time before the watchdog calls it a deadlock.
constexpr auto deadlockLimit = std::chrono::seconds(120);

rtl::OUString ou(const std::string& text) {
    return StringToOUString(String(text));
}

std::string utf8(const rtl::OUString& text) {
    return OUStringToString(text).str();
}

/// The seconds the mixed phase runs: QUELLON_STRESS_SECONDS, or 3.
int stressSeconds() {
    const char* text = std::getenv("QUELLON_STRESS_SECONDS");
    const int seconds = text ? std::atoi(text) : 0;
    return seconds > 0 ? seconds : 3;
}

/// Runs body(index) on count threads and waits for them; a thread still running after limit
/// means a deadlock, which ends the process (a deadlocked thread cannot be joined).
void runThreads(int count, const std::function<void(int)>& body, Clock::duration limit) {
    std::mutex mutex;
    std::condition_variable finished;
    int running = count;
    std::vector<std::thread> threads;
    for (int index = 0; index < count; ++index) {
        threads.emplace_back([&, index] {
            body(index);
            const std::lock_guard<std::mutex> lock(mutex);
            --running;
            finished.notify_all();
        });
    }
    {
        std::unique_lock<std::mutex> lock(mutex);
        if (!finished.wait_for(lock, limit, [&] { return running == 0; })) {
            std::fprintf(stderr, "deadlock: %d of %d threads did not finish\n", running, count);
            std::abort();
        }
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
}

/// Listeners that the calling-back listener registers and removes during its deliveries. The
/// pool's mutex is never held while the manager is called, so it orders after every lock of
/// the manager.
class ChurningListeners {
public:
    explicit ChurningListeners(ConfigManager& manager)
        : manager_(manager) {}

    /// Registers a new listener under name and removes the oldest one when the pool is full.
    void churn(const std::string& name) {
        const XPropertyChangeListenerRef added =
            (new RecordingListener(RecordingListener::Keep::LastCall))->asPropertyListener();
        manager_.addPropertyChangeListener(ou(name), added);
        Registration removed;
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            registrations_.push_back(Registration{name, added});
            if (registrations_.size() > maxChurningListeners) {
                removed = registrations_.front();
                registrations_.erase(registrations_.begin());
            }
        }
        if (removed.listener.is()) {
            manager_.removePropertyChangeListener(ou(removed.name), removed.listener);
        }
    }
    /// Removes every listener still registered.
    void clear() {
        std::vector<Registration> all;
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            all.swap(registrations_);
        }
        for (const Registration& registration : all) {
            manager_.removePropertyChangeListener(ou(registration.name), registration.listener);
        }
    }

private:
    struct Registration {
        std::string name;
        XPropertyChangeListenerRef listener;
    };

    ConfigManager& manager_;
    std::mutex mutex_;
    std::vector<Registration> registrations_;
};

/// What the threads found wrong, and how much they did.
struct Tally {
    std::atomic<long> operations{0};
    std::atomic<long> ownWrites{0};
    std::atomic<long> doubleEvents{0};
    std::atomic<long> wrongValues{0};
    std::atomic<long> closedKeysThatWorked{0};
    std::atomic<long> callbacks{0};
    std::atomic<long> closedSteps{0};
};

/// One thread of the mixed phase: a random mix of every operation until the deadline. Thread
/// index owns section T<index>, which only it writes, and the listener own registered on it.
class Worker {
public:
    Worker(ConfigManager& manager, const std::string& path, int index, RecordingListener& own,
           ChurningListeners& churning, Tally& tally)
        : manager_(manager)
        , path_(path)
        , index_(index)
        , own_(own)
        , churning_(churning)
        , tally_(tally)
        , random_(static_cast<std::uint64_t>(index) * 7919 + 1) {}

    void run(Clock::time_point deadline) {
        while (Clock::now() < deadline) {
            try {
                step();
            } catch (const InvalidRegistryException&) {
                // Another thread closed the profile or a key meanwhile.
            } catch (const InvalidValueException&) {
                // An entry another thread removed meanwhile.
            }
            tally_.operations.fetch_add(1);
        }
    }

private:
    std::size_t pick(std::size_t count) { return random_() % count; }

    std::string anyEntry() {
        switch (pick(4)) {
        case 0:
            return "Shared/k" + std::to_string(pick(8));
        case 1:
            return "T" + std::to_string(pick(threadCount)) + "/e";
        case 2:
            return "Directories/Work-Path";
        default:
            return "User/Language";
        }
    }

    void step() {
        const XRegistryKeyRef root = manager_.getRootKey();
        const std::size_t choice = pick(1000);
        if (!root.is()) {
            tally_.closedSteps.fetch_add(1);
            reopenIfClosed(choice);
            return;
        }
        // Flushes and reopenings are rare: each one writes the file and waits for the disk with
        // the registry's mutex held.
        if (choice < 200) {
            if (const XRegistryKeyRef key = root->openKey(ou(anyEntry())); key.is()) {
                static_cast<void>(key->getStringValue());
            }
        } else if (choice < 350) {
            writeOwn(*root);
        } else if (choice < 450) {
            keep(root->createKey(ou("Shared/k" + std::to_string(pick(8)) + "/v" + counter())));
        } else if (choice < 520) {
            root->deleteKey(ou(pick(10) == 0 ? "Shared" : "Shared/k" + std::to_string(pick(8))));
        } else if (choice < 600) {
            list(*root);
        } else if (choice < 650) {
            closeKey(root);
        } else if (choice < 655) {
            manager_.flush();
        } else if (choice < 760) {
            static_cast<void>(manager_.substituteVariables(
                ou("$(workdirurl) $(user)/$(vlang) $(bmkdirurl) $(nosuch) $(lang" + counter())));
        } else if (choice < 810) {
            keep(root->createKey(ou("Directories/Work-Path/$(user)/w" + counter())));
        } else if (choice < 860) {
            churning_.churn(pick(2) == 0 ? "Shared" : "directories/work-path");
        } else if (choice < 862 && index_ < 2) {
            manager_.close();
            manager_.open(ou(path_), false, true);
        } else {
            sectionOperations(*root);
        }
    }

    /// With no profile open, the two reopening threads open it again now and then.
    void reopenIfClosed(std::size_t choice) {
        if (index_ < 2 && choice < 500) {
            manager_.open(ou(path_), false, true);
        }
    }

    std::string counter() { return std::to_string(index_) + "-" + std::to_string(++count_); }

    static void keep(const XRegistryKeyRef& key) {
        if (key.is()) {
            static_cast<void>(key->getKeyName());
        }
    }

    /// Writes a new value into this thread's own entry; its listener must see at most one event
    /// during the write (none when the profile was closed meanwhile), carrying that value.
    void writeOwn(XRegistryKey& root) {
        const XRegistryKeyRef key = root.openKey(ou("T" + std::to_string(index_) + "/e"));
        if (!key.is()) {
            return;
        }
        const rtl::OUString value = ou("v" + counter());
        const auto before = static_cast<long>(own_.deliveries());
        key->setStringValue(value);
        const long delivered = static_cast<long>(own_.deliveries()) - before;
        tally_.ownWrites.fetch_add(1);
        tally_.doubleEvents.fetch_add(delivered > 1 ? 1 : 0);
        tally_.wrongValues.fetch_add(
            delivered == 1 && own_.lastCall().newValue.getString() != value ? 1 : 0);
    }

    static void list(XRegistryKey& root) {
        for (const XRegistryKeyRef& section : root.openKeys()) {
            static_cast<void>(section->getKeyNames());
        }
    }

    void closeKey(const XRegistryKeyRef& root) {
        const XRegistryKeyRef key = pick(2) == 0 ? root->openKey(ou("Shared")) : root;
        if (!key.is()) {
            return;
        }
        key->closeKey();
        try {
            static_cast<void>(key->getKeyNames());
            tally_.closedKeysThatWorked.fetch_add(1);
        } catch (const InvalidRegistryException&) {
        }
    }

    void sectionOperations(XRegistryKey& root) {
        const XRegistryKeyRef section = root.openKey(ou("T" + std::to_string(pick(threadCount))));
        if (!section.is()) {
            return;
        }
        static_cast<void>(section->getResolvedName(ou("e")));
        if (const XRegistryKeyRef entry = section->openKey(ou("e")); entry.is()) {
            static_cast<void>(entry->getStringValue());
        }
    }

    ConfigManager& manager_;
    const std::string& path_;
    const int index_;
    RecordingListener& own_;
    ChurningListeners& churning_;
    Tally& tally_;
    std::mt19937_64 random_;
    long count_ = 0;
};

class ConfigStress : public ::testing::Test {
protected:
    void TearDown() override {
        EXPECT_EQ(RecordingListener::live().load(), 0) << "a listener is left alive";
    }

    ScratchDirectory scratch{"quellon-stress-"};
    std::string path = (scratch.path() / "profile.ini").string();
};

TEST_F(ConfigStress, SixteenThreadsMixingEveryOperation) {
    {
        std::ofstream profile(path, std::ios::binary);
        profile << "[User]\nLanguage=1031\n[Directories]\nWork-Path=$(user)/work\n"
                << "Bookmark-Dir=$(workdirurl)/b\nExplorer=$(bmkdirurl)/e\n[Shared]\nk0=0\n";
        for (int index = 0; index < threadCount; ++index) {
            profile << "[T" << index << "]\ne=0\n";
        }
    }
    Reference<ConfigManager> manager(new ConfigManager(XMultiServiceFactoryRef()));
    manager->open(ou(path), false, false);
    ConfigManager* const raw = manager.get();
    Tally tally;
    ChurningListeners churning(*raw);

    // Calls back into the registry from its deliveries: reads, substitutes, and registers and
    // removes listeners. As a modify listener it runs under the cache's mutex as well.
    auto* const callback = new RecordingListener(RecordingListener::Keep::LastCall);
    callback->addHook([raw, &churning, &tally] {
        tally.callbacks.fetch_add(1);
        if (const XRegistryKeyRef root = raw->getRootKey(); root.is()) {
            if (const XRegistryKeyRef key = root->openKey(ou("Shared/k0")); key.is()) {
                static_cast<void>(key->getStringValue());
            }
        }
        static_cast<void>(raw->substituteVariables(ou("$(workdirurl)")));
        churning.churn("Shared");
    });
    const XPropertyChangeListenerRef callingBack = callback->asPropertyListener();
    const XModifyListenerRef modifyCallingBack = callback->asModifyListener();
    manager->addPropertyChangeListener(ou("Shared"), callingBack);
    manager->addModifyListener(modifyCallingBack);

    std::vector<RecordingListener*> own(threadCount, nullptr);
    std::vector<std::atomic<long>> foreignDeliveries(threadCount);
    std::vector<XPropertyChangeListenerRef> ownRefs(threadCount);
    std::vector<long> eventsBeforeFinal(threadCount, 0);
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(stressSeconds());
    runThreads(
        threadCount,
        [&](int index) {
            // Each thread makes and registers the listener of its own section.
            // Its events should all be delivered on this thread.
            own[index] = new RecordingListener(RecordingListener::Keep::LastCall);
            own[index]->addHook([&foreign = foreignDeliveries[index],
                                 owner = std::this_thread::get_id()](const auto& call) {
                foreign.fetch_add(call.kind != "disposing" && call.thread != owner ? 1 : 0);
            });
            ownRefs[index] = own[index]->asPropertyListener();
            raw->addPropertyChangeListener(ou("T" + std::to_string(index)), ownRefs[index]);
            Worker(*raw, path, index, *own[index], churning, tally).run(deadline);
            eventsBeforeFinal[index] = static_cast<long>(own[index]->deliveries());
        },
        std::chrono::seconds(stressSeconds()) + deadlockLimit);

    long foreign = 0;
    for (const std::atomic<long>& count : foreignDeliveries) {
        foreign += count.load();
    }
    // Last phase: the profile stays open, so every write of an own entry is one change event.
    if (!manager->isValid()) {
        manager->open(ou(path), false, false);
    }
    std::atomic<long> wrongCounts{0};
    runThreads(
        threadCount,
        [&](int index) {
            const auto before = static_cast<long>(own[index]->deliveries());
            const XRegistryKeyRef key =
                manager->getRootKey()->openKey(ou("T" + std::to_string(index) + "/e"));
            for (int write = 0; write < finalWrites; ++write) {
                key->setStringValue(
                    ou("final-" + std::to_string(index) + "-" + std::to_string(write)));
                if (write % 50 == 0) {
                    raw->flush();
                }
            }
            wrongCounts.fetch_add(
                static_cast<long>(own[index]->deliveries()) - before != finalWrites ? 1 : 0);
        },
        deadlockLimit);

    long ownEvents = 0;
    for (int index = 0; index < threadCount; ++index) {
        ownEvents += static_cast<long>(own[index]->deliveries());
        EXPECT_EQ(utf8(own[index]->lastCall().newValue.getString()),
                  "final-" + std::to_string(index) + "-" + std::to_string(finalWrites - 1));
        manager->removePropertyChangeListener(ou("T" + std::to_string(index)), ownRefs[index]);
    }
    churning.clear();
    manager->removePropertyChangeListener(ou("Shared"), callingBack);
    manager->removeModifyListener(modifyCallingBack);
    manager->close();

    std::printf("%d threads, %d s: %ld operations, %ld own writes, %ld own events, %ld "
                "callbacks; %ld double events, %ld wrong values, %ld foreign deliveries, %ld "
                "closed keys that worked, %ld wrong final counts, %ld steps while closed\n",
                threadCount, stressSeconds(), tally.operations.load(), tally.ownWrites.load(),
                ownEvents, tally.callbacks.load(), tally.doubleEvents.load(),
                tally.wrongValues.load(), foreign, tally.closedKeysThatWorked.load(),
                wrongCounts.load(), tally.closedSteps.load());
    EXPECT_EQ(tally.doubleEvents.load(), 0);
    EXPECT_EQ(tally.wrongValues.load(), 0);
    EXPECT_EQ(foreign, 0);
    EXPECT_EQ(tally.closedKeysThatWorked.load(), 0);
    EXPECT_EQ(wrongCounts.load(), 0);
    EXPECT_GT(tally.ownWrites.load(), 0);
}

} // namespace
