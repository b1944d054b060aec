// Watching through the settings library: other writers' changes reach the callbacks with no lock
// of the library held, directly on the watcher thread or queued for dispatch() on the caller's
// thread; a Settings object destroyed while its watch delivers, or by its own callback, neither
// crashes nor hangs. The other writer is a second Settings object of the same file (its own
// profile model) on its own thread. Every wait is bounded; a deadlock ends the process through the
// watchdog instead of hanging the suite.
#include "tests/settings/SettingsFixture.hpp"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <future>
#include <mutex>
#include <optional>
#include <poll.h>
#include <string>
#include <thread>
#include <vector>

using quellon::Change;
using quellon::Delivery;
using quellon::Settings;
using quellon::Subscription;

namespace {

using namespace std::chrono_literals;

/// How long a test waits for an event before it fails.
constexpr auto patience = 20s;

/// Ends the process with a message when it is not dismissed in time: a deadlock would otherwise
/// hold the suite until its timeout.
class Watchdog {
public:
    explicit Watchdog(const char* what)
        : thread_([this, what] {
            std::unique_lock<std::mutex> lock(mutex_);
            if (!dismissed_.wait_for(lock, 2 * patience, [this] { return done_; })) {
                std::fprintf(stderr, "watchdog: %s did not end (deadlock)\n", what);
                std::_Exit(1);
            }
        }) {}
    ~Watchdog() {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            done_ = true;
        }
        dismissed_.notify_all();
        thread_.join();
    }
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

private:
    std::mutex mutex_;
    std::condition_variable dismissed_;
    bool done_ = false;
    std::thread thread_;
};

/// Records changes and lets a test wait for them.
class Seen {
public:
    void add(const Change& change) {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            changes_.push_back(change);
            threads_.push_back(std::this_thread::get_id());
        }
        arrived_.notify_all();
    }
    /// Waits until at least count changes arrived; false after the patience.
    bool waitFor(std::size_t count) {
        std::unique_lock<std::mutex> lock(mutex_);
        return arrived_.wait_for(lock, patience, [&] { return changes_.size() >= count; });
    }
    std::vector<Change> changes() {
        const std::lock_guard<std::mutex> lock(mutex_);
        return changes_;
    }
    std::vector<std::thread::id> threads() {
        const std::lock_guard<std::mutex> lock(mutex_);
        return threads_;
    }

private:
    std::mutex mutex_;
    std::condition_variable arrived_;
    std::vector<Change> changes_;
    std::vector<std::thread::id> threads_;
};

/// Whether descriptor is readable now.
bool readable(int descriptor) {
    pollfd wait{descriptor, POLLIN, 0};
    return poll(&wait, 1, 0) == 1 && (wait.revents & POLLIN) != 0;
}

/// Waits until descriptor is readable; false after the patience.
bool waitReadable(int descriptor) {
    pollfd wait{descriptor, POLLIN, 0};
    return poll(&wait, 1, static_cast<int>(std::chrono::milliseconds(patience).count())) == 1;
}

class SettingsWatch : public SettingsFixture {
protected:
    /// Another writer of the file sets the entry and saves.
    void saveOutside(const std::string& key, const std::string& value) {
        Settings other = Settings::open(file);
        other.set(key, value);
        ASSERT_TRUE(other.flush());
    }
    /// Starts the watch, or skips the test where the component cannot watch.
    static bool startWatch(Settings& settings, Delivery delivery) {
        try {
            settings.watch(delivery);
            return true;
        } catch (const quellon::Error& error) {
            if (error.code() == std::errc::operation_not_supported) {
                return false;
            }
            throw;
        }
    }

    const std::filesystem::path file = writeProfile("[User]\nName=Ada\n");
};

#define START_WATCH(settings, delivery)                                                            \
    if (!startWatch(settings, delivery)) {                                                         \
        GTEST_SKIP() << "the component cannot watch its profile";                                  \
    }

TEST_F(SettingsWatch, SettingsDestroyedWhileItsWatchDeliversIsNeverUsedAfterwards) {
    const Watchdog watchdog("destroying a watched Settings");
    for (int round = 0; round < 200; ++round) {
        SCOPED_TRACE(round);
        // Declared first, so it outlives the Settings, as a class member may.
        Subscription subscription;
        std::optional<Settings> settings(Settings::open(file));
        const Settings* const read = &*settings;
        std::atomic<int> calls{0};
        subscription = settings->onChange("User", [&](const Change&) {
            for (int again = 0; again < 10; ++again) {
                static_cast<void>(read->get("User/Name", ""));
            }
            ++calls;
        });
        START_WATCH(*settings, Delivery::direct);
        std::atomic<bool> stop{false};
        std::thread writer([&] {
            for (int save = 0; !stop && save < 200; ++save) {
                Settings other = Settings::open(file);
                other.set("User/Name", "v" + std::to_string(round) + "-" + std::to_string(save));
            }
        });
        const auto deadline = std::chrono::steady_clock::now() + patience;
        while (calls == 0 && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::yield();
        }
        // A change of its own makes the save at destruction a real one, during which the watcher
        // waits to take in the next outside save.
        settings->set("Mine/Round", std::to_string(round));
        settings.reset();
        const int after = calls;
        stop = true;
        writer.join();
        EXPECT_EQ(calls, after) << "no callback after the Settings ended";
    }
}

TEST_F(SettingsWatch, CallbackMayTakeAnApplicationLockThatACallerOfTheSettingsHolds) {
    // What the callback uses outlives the Settings, whose end waits for a delivery under way.
    std::mutex application;
    std::promise<void> entered;
    Seen seen;
    Settings settings = Settings::open(file);
    const Subscription subscription = settings.onChange("User/Name", [&](const Change& change) {
        entered.set_value();
        const std::lock_guard<std::mutex> lock(application);
        seen.add(change);
    });
    START_WATCH(settings, Delivery::direct);
    const Watchdog watchdog("a callback waiting for the application's lock");
    {
        const std::lock_guard<std::mutex> lock(application);
        saveOutside("User/Name", "Grace");
        ASSERT_EQ(entered.get_future().wait_for(patience), std::future_status::ready);
        // The callback waits for this lock; the library's must be free meanwhile.
        EXPECT_EQ(settings.get("User/Name", ""), "Grace");
        settings.set("User/Other", "x");
    }
    ASSERT_TRUE(seen.waitFor(1));
    EXPECT_EQ(seen.changes().front(), (Change{"User", "Name", "Ada", "Grace"}));
}

TEST_F(SettingsWatch, CallbackMayDestroyItsOwnSettingsObject) {
    for (const Delivery delivery : {Delivery::direct, Delivery::queued}) {
        SCOPED_TRACE(delivery == Delivery::direct ? "direct" : "queued");
        const Watchdog watchdog("a callback that destroys its Settings");
        std::optional<Settings> settings(Settings::open(file));
        std::promise<void> ended;
        Subscription subscription;
        subscription = settings->onChange("User", [&](const Change&) {
            settings.reset();
            subscription.cancel();
            ended.set_value();
        });
        START_WATCH(*settings, delivery);
        saveOutside("User/Name", delivery == Delivery::direct ? "direct" : "queued");
        if (delivery == Delivery::queued) {
            const int descriptor = settings->pollDescriptor();
            ASSERT_TRUE(waitReadable(descriptor));
            EXPECT_EQ(settings->dispatch(), 1U);
        }
        ASSERT_EQ(ended.get_future().wait_for(patience), std::future_status::ready);
        EXPECT_FALSE(settings.has_value());
    }
}

TEST_F(SettingsWatch, OutsideChangesOfASectionNameTheirEntry) {
    // What the callback uses outlives the Settings, whose end waits for a delivery under way.
    Seen seen;
    Settings settings = Settings::open(file);
    const Subscription subscription =
        settings.onChange(" user ", [&](const Change& change) { seen.add(change); });
    START_WATCH(settings, Delivery::direct);
    {
        Settings other = Settings::open(file);
        other.set("User/Name", "Grace");
        other.set("User/Mail", "grace@example.org");
        ASSERT_TRUE(other.flush());
    }
    ASSERT_TRUE(seen.waitFor(2));
    EXPECT_EQ(seen.changes(),
              (std::vector<Change>{{"User", "Name", "Ada", "Grace"},
                                   {"User", "Mail", std::nullopt, "grace@example.org"}}));
}

TEST_F(SettingsWatch, QueuedChangesArriveOnlyInDispatchOnTheCallersThread) {
    Settings settings = Settings::open(file);
    Seen seen;
    const Subscription subscription =
        settings.onChange("User", [&](const Change& change) { seen.add(change); });
    START_WATCH(settings, Delivery::queued);
    const int descriptor = settings.pollDescriptor();
    ASSERT_GE(descriptor, 0);
    EXPECT_FALSE(readable(descriptor)) << "nothing waits yet";
    EXPECT_EQ(settings.dispatch(), 0U);
    saveOutside("User/Name", "Grace");
    ASSERT_TRUE(waitReadable(descriptor));
    EXPECT_TRUE(readable(descriptor)) << "polling takes nothing away";
    EXPECT_TRUE(seen.changes().empty()) << "nothing is delivered before dispatch()";
    EXPECT_EQ(settings.dispatch(), 1U);
    EXPECT_FALSE(readable(descriptor)) << "nothing waits after dispatch()";
    EXPECT_EQ(seen.changes(), (std::vector<Change>{{"User", "Name", "Ada", "Grace"}}));
    EXPECT_EQ(seen.threads(), std::vector<std::thread::id>{std::this_thread::get_id()});
}

TEST_F(SettingsWatch, QueuedBurstLosesAndReordersNothing) {
    Settings settings = Settings::open(file);
    Seen seen;
    const Subscription subscription =
        settings.onChange("Burst", [&](const Change& change) { seen.add(change); });
    START_WATCH(settings, Delivery::queued);
    constexpr int saves = 40;
    std::thread writer([&] {
        for (int save = 0; save < saves; ++save) {
            Settings other = Settings::open(file);
            other.set("Burst/k" + std::to_string(save), std::to_string(save));
        }
    });
    const int descriptor = settings.pollDescriptor();
    const auto deadline = std::chrono::steady_clock::now() + patience;
    while (seen.changes().size() < saves && std::chrono::steady_clock::now() < deadline) {
        if (waitReadable(descriptor)) {
            settings.dispatch();
        }
    }
    writer.join();
    std::vector<Change> expected;
    for (int save = 0; save < saves; ++save) {
        expected.push_back(
            Change{"Burst", "k" + std::to_string(save), std::nullopt, std::to_string(save)});
    }
    EXPECT_EQ(seen.changes(), expected);
    EXPECT_FALSE(readable(descriptor));
}

} // namespace

TEST_F(SettingsWatch, AChangedDefaultThatTheUserDoesNotOverrideReachesTheCallbacks) {
    const std::filesystem::path defaults =
        writeProfile("[User]\nName=Default\nTheme=light\n", "defaults.ini");
    const std::filesystem::path lower = writeProfile("[User]\nFont=Sans\n", "lower.ini");
    for (const Delivery delivery : {Delivery::direct, Delivery::queued}) {
        SCOPED_TRACE(delivery == Delivery::direct ? "direct" : "queued");
        writeFile(defaults, "[User]\nName=Default\nTheme=light\n");
        Seen seen;
        Settings settings =
            Settings::open(file, quellon::Options().defaults(defaults).defaults(lower));
        const Subscription subscription =
            settings.onChange("User", [&](const Change& change) { seen.add(change); });
        START_WATCH(settings, delivery);
        const Watchdog watchdog("a change of a defaults profile");
        {
            Settings administrator = Settings::open(defaults);
            administrator.set("User/Name", "Overridden"); // the user's profile holds Name
            administrator.set("User/Theme", "dark");
            administrator.set("User/Font", "Mono"); // a new entry above the lower layer's
            ASSERT_TRUE(administrator.flush());
        }
        if (delivery == Delivery::queued) {
            ASSERT_TRUE(waitReadable(settings.pollDescriptor()));
            while (seen.changes().size() < 2) {
                settings.dispatch();
            }
        }
        ASSERT_TRUE(seen.waitFor(2));
        EXPECT_EQ(seen.changes(), (std::vector<Change>{{"User", "Theme", "light", "dark"},
                                                       {"User", "Font", std::nullopt, "Mono"}}));
        EXPECT_EQ(settings.get("User/Theme", ""), "dark");
        EXPECT_EQ(settings.get("User/Font", ""), "Mono");
        EXPECT_EQ(settings.get("User/Name", ""), "Ada");
    }
}

TEST_F(SettingsWatch, ReadersOfTheLayersRaceTheWatchTheLocksAndTheUsersFirstChange) {
    const std::filesystem::path defaults = writeProfile(
        "[Window]\nWidth=1024\n[$Locked]\nWindow/Height=true\n", "racing-defaults.ini");
    const std::filesystem::path user = scratch.path() / "racing-user.ini";
    writeFile(user, "");
    Settings settings = Settings::open(user, quellon::Options().defaults(defaults));
    std::atomic<int> changes{0};
    const Subscription subscription =
        settings.onChange("Window", [&](const Change&) { ++changes; });
    START_WATCH(settings, Delivery::direct);
    const Watchdog watchdog("readers of layers under a watch");
    std::atomic<bool> stop{false};
    std::vector<std::thread> readers;
    for (int r = 0; r < 3; ++r) {
        readers.emplace_back([&] {
            while (!stop) {
                const int width = settings.get("Window/Width", 0);
                EXPECT_TRUE(width == 1024 || width == 800 || width >= 2000) << width;
                static_cast<void>(settings.contains("Window/Height"));
                static_cast<void>(settings.entries("Window"));
            }
        });
    }
    for (int round = 0; round < 20; ++round) {
        Settings administrator = Settings::open(defaults);
        administrator.set("Window/Width", 2000 + round);
        administrator.set("$Locked/Window/Height", round % 2 == 0 ? "false" : "true");
        ASSERT_TRUE(administrator.flush());
        try {
            settings.set("Window/Height", round);
        } catch (const quellon::Error& error) {
            EXPECT_EQ(error.code(), std::errc::operation_not_permitted);
        }
    }
    settings.set("Window/Width", 800);
    stop = true;
    for (std::thread& reader : readers) {
        reader.join();
    }
    EXPECT_EQ(settings.get("Window/Width", 0), 800);
}
