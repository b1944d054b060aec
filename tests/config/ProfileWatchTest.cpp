// Watching a profile (XProfileWatch): changes saved by other managers of this process (another
// profile model of the same file) or written to the file directly reach the watching manager's
// listeners as the ordinary events, and its own saves add none. Every wait is bounded.

#include "tests/config/ConfigFixture.hpp"

#include "quellon/runtime/XProfileWatch.hpp"
#include "quellon/runtime/XWatchQueue.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <future>
#include <mutex>
#include <poll.h>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace config_test {
namespace {

using namespace std::chrono_literals;

/// How long a test waits for an event before it fails.
constexpr auto watchdog = 20s;

/// A call of a recording listener as text: "S/E: old -> new" with "-" for void, "modified".
std::string describe(const RecordingListener::Call& call) {
    if (call.kind != "change") {
        return call.kind;
    }
    const auto text = [](const UsrAny& value) {
        return value.isVoid() ? std::string("-") : utf8(value.getString());
    };
    return call.property + ": " + text(call.oldValue) + " -> " + text(call.newValue);
}

/// A recording listener that a test can wait on.
class Waiter {
public:
    Waiter()
        : listener_(new RecordingListener()) {
        listener_->addHook([this] {
            { const std::lock_guard<std::mutex> lock(mutex_); }
            changed_.notify_all();
        });
    }
    ~Waiter() { listener_->clearHooks(); }

    [[nodiscard]] RecordingListener& listener() { return *listener_; }
    [[nodiscard]] std::vector<std::string> calls() const {
        std::vector<std::string> texts;
        for (const RecordingListener::Call& call : listener_->calls()) {
            texts.push_back(describe(call));
        }
        return texts;
    }
    /// Waits until done(calls) holds; false after the watchdog.
    bool waitUntil(const std::function<bool(const std::vector<std::string>&)>& done) {
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, watchdog, [&] { return done(calls()); });
    }
    /// Waits until at least count calls have arrived.
    bool waitForCount(std::size_t count) {
        return waitUntil([count](const auto& calls) { return calls.size() >= count; });
    }

private:
    Reference<RecordingListener> listener_;
    std::mutex mutex_;
    std::condition_variable changed_;
};

class ProfileWatch : public ConfigFixture {
protected:
    /// The watching manager's XProfileWatch.
    static XProfileWatchRef watchOf(const ManagerRef& manager) {
        return XProfileWatchRef(XInterfaceRef(static_cast<XConfigManager*>(manager.get())),
                                USR_QUERY);
    }
    /// Starts watching, with the waiter listening under each name and for modify events.
    void watch(const ManagerRef& manager, Waiter& waiter, const std::vector<std::string>& names) {
        for (const std::string& name : names) {
            manager->addPropertyChangeListener(ou(name), waiter.listener().asPropertyListener());
        }
        manager->addModifyListener(waiter.listener().asModifyListener());
        ASSERT_TRUE(watchOf(manager)->startWatching());
    }
    /// Another manager (its own profile model) sets the entry in the file and saves.
    void saveOutside(const std::string& path, const std::string& entryPath,
                     const std::string& value) {
        const ManagerRef other = openManager(path);
        writeEntry(*other, entryPath, value);
        other->flush();
    }
    /// Writes text over the file in place, as an editor does: same inode. The text goes over the
    /// old bytes in one write before the file is cut to its length, so that the watch never
    /// reads it empty between a truncation and the write (that read would report every entry
    /// removed and then created again).
    static void rewriteInPlace(const std::string& path, const std::string& text) {
        const int file = ::open(path.c_str(), O_WRONLY);
        ASSERT_GE(file, 0);
        ASSERT_EQ(::write(file, text.data(), text.size()), static_cast<ssize_t>(text.size()));
        ASSERT_EQ(::ftruncate(file, static_cast<off_t>(text.size())), 0);
        ::close(file);
    }
    /// Writes text to a new file and renames it over the profile.
    void renameOver(const std::string& path, const std::string& text) const {
        const std::string fresh = writeProfile("fresh.ini", text);
        ASSERT_EQ(std::rename(fresh.c_str(), path.c_str()), 0);
    }
};

struct OutsideEdit {
    const char* name;
    const char* before;
    std::function<void(ProfileWatch&, const std::string& path)> edit;
    std::vector<std::string> expected;
};

class OutsideEdits : public ProfileWatch, public ::testing::WithParamInterface<OutsideEdit> {
public:
    using ProfileWatch::renameOver;
    using ProfileWatch::rewriteInPlace;
    using ProfileWatch::saveOutside;
    ManagerRef outsideManager(const std::string& path) { return openManager(path); }
};

const OutsideEdit outsideEdits[] = {
    {"Set",
     "[Directories]\nWork-Path=a\n",
     [](ProfileWatch& test, const std::string& path) {
         static_cast<OutsideEdits&>(test).saveOutside(path, "Directories/Work-Path", "b");
     },
     {"Directories: a -> b", "modified"}},
    {"DeleteEntry",
     "[Other]\nx=1\ny=2\n",
     [](ProfileWatch& test, const std::string& path) {
         const auto other = static_cast<OutsideEdits&>(test).outsideManager(path);
         other->getRootKey()->deleteKey(ou("Other/x"));
         other->flush();
     },
     {"Other: 1 -> -"}},
    {"DeleteSection",
     "[Other]\nx=1\ny=2\n[Keep]\nz=3\n",
     [](ProfileWatch& test, const std::string& path) {
         const auto other = static_cast<OutsideEdits&>(test).outsideManager(path);
         other->getRootKey()->deleteKey(ou("Other"));
         other->flush();
     },
     {"Other: 1 -> -", "Other: 2 -> -"}},
    // Listeners filed under a name that no section has yet hear of the section's birth.
    {"NewSection",
     "[Keep]\nz=3\n",
     [](ProfileWatch& test, const std::string& path) {
         static_cast<OutsideEdits&>(test).saveOutside(path, "Fresh/n", "4");
     },
     {"Fresh: - -> 4"}},
    {"RewriteInPlace",
     "[Other]\nx=1\ny=2\n",
     [](ProfileWatch&, const std::string& path) {
         OutsideEdits::rewriteInPlace(path, "[Other]\ny=2\nx=9\nw=0\n");
     },
     {"Other: 1 -> 9", "Other: - -> 0"}},
    {"RenameOver",
     "[Other]\nx=1\n[Fresh]\n",
     [](ProfileWatch& test, const std::string& path) {
         static_cast<OutsideEdits&>(test).renameOver(path, "[Fresh]\nn=5\n");
     },
     {"Fresh: - -> 5", "Other: 1 -> -"}},
    // A deletion alone changes nothing the manager holds; the file made again is compared with it.
    {"DeletedAndRecreated",
     "[Other]\nx=1\ny=2\n",
     [](ProfileWatch& test, const std::string& path) {
         ASSERT_EQ(::unlink(path.c_str()), 0);
         static_cast<OutsideEdits&>(test).renameOver(path, "[Other]\nx=1\ny=3\n");
     },
     {"Other: 2 -> 3"}},
};

TEST_P(OutsideEdits, ReachTheListenersAsTheOrdinaryEventsInFileOrder) {
    const OutsideEdit& row = GetParam();
    const std::string path = writeProfile("watched.ini", row.before);
    const ManagerRef manager = openManager(path);
    Waiter waiter;
    watch(manager, waiter, {"Directories", "Other", "Fresh"});
    // Once an outside save has been reported, the watch's first look at the file is over, so it
    // cannot read the in-place rewrite half done.
    Waiter ready;
    manager->addPropertyChangeListener(ou("Ready"), ready.listener().asPropertyListener());
    saveOutside(path, "Ready/now", "1");
    ASSERT_TRUE(ready.waitForCount(1));
    row.edit(*this, path);
    ASSERT_TRUE(waiter.waitForCount(row.expected.size()))
        << ::testing::PrintToString(waiter.calls());
    EXPECT_EQ(waiter.calls(), row.expected);
    manager->close();
}

INSTANTIATE_TEST_SUITE_P(Edits, OutsideEdits, ::testing::ValuesIn(outsideEdits),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ProfileWatch, BurstReportsTheFinalStateAndNothingForUnchangedValues) {
    const std::string path = writeProfile("burst.ini", "[Burst]\nCounter=0\nSame=s\n");
    const ManagerRef manager = openManager(path);
    Waiter waiter;
    watch(manager, waiter, {"Burst/Counter", "Burst/Same"});
    const ManagerRef other = openManager(path);
    constexpr int saves = 1000;
    for (int i = 1; i <= saves; ++i) {
        writeEntry(*other, "Burst/Counter", std::to_string(i));
        writeEntry(*other, "Burst/Same", "s");
        other->flush();
    }
    const std::string last = "Burst/Counter: " + std::to_string(saves - 1) + " -> 1000";
    ASSERT_TRUE(waiter.waitUntil(
        [](const auto& calls) { return !calls.empty() && calls.back().ends_with("-> 1000"); }));
    int previous = 0;
    for (const RecordingListener::Call& call : waiter.listener().calls()) {
        ASSERT_EQ(call.property, "Burst/Counter") << "an unchanged value was reported";
        const int oldValue = std::stoi(utf8(call.oldValue.getString()));
        const int newValue = std::stoi(utf8(call.newValue.getString()));
        EXPECT_EQ(oldValue, previous) << "each event starts where the one before ended";
        EXPECT_GT(newValue, oldValue);
        previous = newValue;
    }
    EXPECT_EQ(previous, saves);
    manager->close();
}

TEST_F(ProfileWatch, SameSizeRewriteWithinOneTimestampTickIsReported) {
    const std::string path = writeProfile("tick.ini", "[Tick]\nx=1\n");
    struct stat before {};
    ASSERT_EQ(::stat(path.c_str(), &before), 0);
    const ManagerRef manager = openManager(path);
    Waiter waiter;
    watch(manager, waiter, {"Tick"});
    // Written over in place (never shorter meanwhile), the time put back before the close that
    // tells the watch: only the content differs.
    const std::string text = "[Tick]\nx=2\n";
    const int file = ::open(path.c_str(), O_WRONLY);
    ASSERT_GE(file, 0);
    ASSERT_EQ(::write(file, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    const timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(::futimens(file, times), 0);
    ::close(file);
    ASSERT_TRUE(waiter.waitForCount(1));
    EXPECT_EQ(waiter.calls(), std::vector<std::string>{"Tick: 1 -> 2"});
    manager->close();
}

TEST_F(ProfileWatch, OwnSavesAddNoEvents) {
    const std::string path = writeProfile("own.ini", "[Own]\nx=0\n");
    const ManagerRef manager = openManager(path);
    Waiter waiter;
    watch(manager, waiter, {"Own"});
    for (int i = 1; i <= 20; ++i) {
        writeEntry(*manager, "Own/x", std::to_string(i));
        manager->flush();
    }
    // An outside save after them is the marker: once it is reported, the own saves' would be too.
    saveOutside(path, "Own/marker", "m");
    ASSERT_TRUE(waiter.waitUntil(
        [](const auto& calls) { return !calls.empty() && calls.back() == "Own: - -> m"; }));
    EXPECT_EQ(waiter.calls().size(), 21U) << ::testing::PrintToString(waiter.calls());
    manager->close();
}

TEST_F(ProfileWatch, OwnUnsavedChangesWinOverTheOutsideSave) {
    const std::string path = writeProfile("merge.ini", "[M]\nmine=0\ntheirs=0\n");
    const ManagerRef manager = openManager(path);
    Waiter waiter;
    watch(manager, waiter, {"M/mine", "M/theirs"});
    writeEntry(*manager, "M/mine", "own");
    const ManagerRef other = openManager(path);
    writeEntry(*other, "M/mine", "outside");
    writeEntry(*other, "M/theirs", "outside");
    other->flush();
    ASSERT_TRUE(waiter.waitForCount(2));
    EXPECT_EQ(waiter.calls(),
              (std::vector<std::string>{"M/mine: 0 -> own", "M/theirs: 0 -> outside"}));
    manager->close();
    EXPECT_EQ(fileText(path), "[M]\nmine=own\ntheirs=outside\n");
}

TEST_F(ProfileWatch, ListenerMayCallBackIntoTheManagerOnTheWatcherThread) {
    const std::string path = writeProfile("callback.ini", "[A]\nx=1\n");
    const ManagerRef manager = openManager(path);
    Waiter waiter;
    std::string seen;
    waiter.listener().addHook([&] {
        seen = utf8(manager->getRootKey()->openKey(ou("A/x"))->getStringValue());
        writeEntry(*manager, "B/echo", seen);
    });
    watch(manager, waiter, {"A"});
    saveOutside(path, "A/x", "2");
    // The echo is an own write: its event goes to nobody filed under B, so one call arrives.
    const auto deadline = std::chrono::steady_clock::now() + watchdog;
    while (waiter.listener().calls().empty() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(5ms);
    }
    watchOf(manager)->stopWatching();
    waiter.listener().clearHooks();
    EXPECT_EQ(seen, "2");
    EXPECT_EQ(utf8(manager->getRootKey()->openKey(ou("B/echo"))->getStringValue()), "2");
    manager->close();
}

TEST_F(ProfileWatch, CloseWaitsForACallbackThatCallsIntoTheManager) {
    const std::string path = writeProfile("close.ini", "[A]\nx=1\n");
    const ManagerRef manager = openManager(path);
    Waiter waiter;
    std::promise<void> entered;
    std::atomic<bool> closing{false};
    std::string seen;
    waiter.listener().addHook([&] {
        entered.set_value();
        const auto deadline = std::chrono::steady_clock::now() + watchdog;
        while (!closing && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::yield();
        }
        // No lock of the library is held here, and close waits for this call to end.
        seen = utf8(manager->getRootKey()->openKey(ou("A/x"))->getStringValue());
    });
    watch(manager, waiter, {"A"});
    saveOutside(path, "A/x", "2");
    ASSERT_EQ(entered.get_future().wait_for(watchdog), std::future_status::ready);
    auto closed = std::async(std::launch::async, [&] {
        closing = true;
        manager->close();
    });
    if (closed.wait_for(watchdog) != std::future_status::ready) {
        std::fprintf(stderr, "close and a callback of the watch wait for each other\n");
        std::_Exit(1);
    }
    EXPECT_EQ(seen, "2");
    waiter.listener().clearHooks();
}

TEST_F(ProfileWatch, QueuedEventsWaitForDispatchAndStoppingDropsThem) {
    const std::string path = writeProfile("queued.ini", "[A]\nx=1\n");
    const ManagerRef manager = openManager(path);
    const XWatchQueueRef queue(XInterfaceRef(static_cast<XConfigManager*>(manager.get())),
                               USR_QUERY);
    ASSERT_TRUE(queue.is());
    Waiter waiter;
    manager->addPropertyChangeListener(ou("A"), waiter.listener().asPropertyListener());
    ASSERT_TRUE(queue->startQueuedWatching());
    const int descriptor = queue->getPollDescriptor();
    pollfd wait{descriptor, POLLIN, 0};
    const int patience = static_cast<int>(std::chrono::milliseconds(watchdog).count());
    saveOutside(path, "A/x", "2");
    ASSERT_EQ(::poll(&wait, 1, patience), 1);
    EXPECT_TRUE(waiter.calls().empty()) << "nothing is delivered before dispatch()";
    EXPECT_EQ(queue->dispatch(), 1U);
    EXPECT_EQ(waiter.calls(), std::vector<std::string>{"A: 1 -> 2"});
    // The next change waits in the queue until the watch stops.
    saveOutside(path, "A/x", "3");
    wait.revents = 0;
    ASSERT_EQ(::poll(&wait, 1, patience), 1);
    watchOf(manager)->stopWatching();
    wait.revents = 0;
    EXPECT_EQ(::poll(&wait, 1, 0), 0) << "stopping emptied the queue";
    EXPECT_EQ(queue->dispatch(), 0U);
    EXPECT_EQ(waiter.calls(), std::vector<std::string>{"A: 1 -> 2"});
    manager->close();
}

TEST_F(ProfileWatch, ListenerThatStopsTheWatchReceivesNothingMore) {
    const std::string path = writeProfile("stop.ini", "[A]\nx=1\ny=1\n");
    const ManagerRef manager = openManager(path);
    const XProfileWatchRef watch = watchOf(manager);
    Waiter waiter;
    waiter.listener().addHook([&] { watch->stopWatching(); });
    this->watch(manager, waiter, {"A"});
    renameOver(path, "[A]\nx=2\ny=2\n");
    const auto deadline = std::chrono::steady_clock::now() + watchdog;
    while (watch->isWatching() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(5ms);
    }
    EXPECT_FALSE(watch->isWatching());
    EXPECT_EQ(waiter.calls(), std::vector<std::string>{"A: 1 -> 2"});
    waiter.listener().clearHooks();
    // The model took in both entries, though only the first was told.
    EXPECT_EQ(utf8(manager->getRootKey()->openKey(ou("A/y"))->getStringValue()), "2");
}

TEST_F(ProfileWatch, StoppedOrClosedManagerIsToldNothing) {
    const std::string path = writeProfile("stopped.ini", "[A]\nx=1\n");
    const ManagerRef stopped = openManager(path);
    const ManagerRef sentinel = openManager(path);
    Waiter quiet;
    Waiter told;
    watch(stopped, quiet, {"A"});
    watch(sentinel, told, {"A"});
    watchOf(stopped)->stopWatching();
    EXPECT_FALSE(watchOf(stopped)->isWatching());
    saveOutside(path, "A/x", "2");
    ASSERT_TRUE(told.waitForCount(1));
    sentinel->close();
    EXPECT_FALSE(watchOf(sentinel)->isWatching());
    EXPECT_TRUE(quiet.calls().empty());
    EXPECT_FALSE(watchOf(makeManager())->startWatching()) << "no profile open";
}

TEST_F(ProfileWatch, ManagerReleasedWhileWatchingEndsItsThread) {
    const std::string path = writeProfile("released.ini", "[A]\nx=1\n");
    for (int round = 0; round < 20; ++round) {
        ManagerRef manager = openManager(path);
        ASSERT_TRUE(watchOf(manager)->startWatching());
        saveOutside(path, "A/x", std::to_string(round));
        manager.clear();
    }
    // A manager released while its thread takes in a change ends on that thread, just after.
    const auto deadline = std::chrono::steady_clock::now() + watchdog;
    while (serviceManager().getRefCount() > 1 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(1ms);
    }
    EXPECT_EQ(serviceManager().getRefCount(), 1U) << "a manager is left alive";
}

TEST_F(ProfileWatch, WatchesThroughASymbolicLinkAtTheTargetsFolder) {
    const std::string target = writeProfile("elsewhere/real.ini", "[A]\nx=1\n");
    const std::string link = pathOf("link.ini");
    ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0);
    const ManagerRef manager = openManager(link);
    Waiter waiter;
    watch(manager, waiter, {"A"});
    saveOutside(target, "A/x", "2");
    ASSERT_TRUE(waiter.waitForCount(1));
    saveOutside(link, "A/x", "3");
    ASSERT_TRUE(waiter.waitForCount(2));
    EXPECT_EQ(waiter.calls(), (std::vector<std::string>{"A: 1 -> 2", "A: 2 -> 3"}));
    manager->close();
}

TEST_F(ProfileWatch, OutsideSavesDuringOwnSavesAreNeitherLostNorToldTwice) {
    const std::string path = writeProfile("race.ini", "[R]\nmine=0\ntheirs=0\n");
    const ManagerRef manager = openManager(path);
    Waiter waiter;
    watch(manager, waiter, {"R/theirs"});
    constexpr int rounds = 200;
    std::thread outside([&] {
        const ManagerRef other = openManager(path);
        for (int i = 1; i <= rounds; ++i) {
            writeEntry(*other, "R/theirs", std::to_string(i));
            other->flush();
        }
    });
    for (int i = 1; i <= rounds; ++i) {
        writeEntry(*manager, "R/mine", std::to_string(i));
        manager->flush();
    }
    outside.join();
    ASSERT_TRUE(waiter.waitUntil(
        [](const auto& calls) { return !calls.empty() && calls.back().ends_with("-> 200"); }));
    int previous = 0;
    for (const RecordingListener::Call& call : waiter.listener().calls()) {
        EXPECT_EQ(std::stoi(utf8(call.oldValue.getString())), previous);
        previous = std::stoi(utf8(call.newValue.getString()));
    }
    manager->close();
    EXPECT_EQ(fileText(path), "[R]\nmine=200\ntheirs=200\n");
}

TEST_F(ProfileWatch, WithoutInotifyTheWatcherChecksTheFileAtIntervals) {
#ifdef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "the sanitizers' own checks need the descriptors that this test takes away";
#endif
    const std::string path = writeProfile("fallback.ini", "[A]\nx=1\n");
    const ManagerRef manager = openManager(path);
    Waiter waiter;
    manager->addPropertyChangeListener(ou("A"), waiter.listener().asPropertyListener());
    // With one descriptor left, the watch's stop can be made but inotify cannot start.
    rlimit limits{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &limits), 0);
    const int lowest = ::dup(0);
    ASSERT_GE(lowest, 0);
    ::close(lowest);
    rlimit few = limits;
    few.rlim_cur = static_cast<rlim_t>(lowest) + 1;
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &few), 0);
    const bool started = watchOf(manager)->startWatching();
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &limits), 0);
    ASSERT_TRUE(started);
    saveOutside(path, "A/x", "2");
    EXPECT_TRUE(waiter.waitForCount(1)) << "nobody read the profile: the watcher checked it";
    EXPECT_EQ(waiter.calls(), std::vector<std::string>{"A: 1 -> 2"});
    manager->close();
}

} // namespace
} // namespace config_test
