// Change callbacks: what a subscription to an entry and to a section receives, the watched
// directories, a callback that reads the profile or ends its own subscription, and
// subscriptions that outlive their Settings object.
#include "tests/settings/SettingsFixture.hpp"

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <vector>

using quellon::Change;
using quellon::Settings;
using quellon::Subscription;

namespace {

const std::string sample = "[User]\nName=Ada\n[Directories]\nWork-Path=$(user)/work\nTemp=/tmp\n";

} // namespace

namespace quellon {

// GoogleTest finds this printer by argument-dependent lookup, so it has to stay in the namespace
// of Change. Without it a failed comparison may show raw bytes instead of names and values.
void PrintTo(const Change& c, std::ostream* os) {
    *os << c.section << " / " << c.entry.value_or("(none)") << ": " << c.oldValue.value_or("(none)")
        << " -> " << c.newValue.value_or("(none)");
}

} // namespace quellon

class SettingsSubscription : public SettingsFixture {};

TEST_F(SettingsSubscription, AnEntrySubscriptionReceivesItsCreatesAndChanges) {
    Settings settings = openWith(sample);
    std::vector<Change> seen;
    const Subscription name =
        settings.onChange("user/name", [&](const Change& change) { seen.push_back(change); });
    const Subscription created =
        settings.onChange("User/Mail", [&](const Change& change) { seen.push_back(change); });
    settings.set("User/Name", "Grace");
    settings.set("User/Name", "Grace"); // the same text again is no change
    settings.set("USER/Mail", "grace@example.org");
    settings.set("User/Other", "x");
    // The section is reported as the write spelled it, USER for Mail, although the file says User.
    // Four writes give two changes: the repeated Grace alters nothing and User/Other has no
    // subscription.
    EXPECT_EQ(seen, (std::vector<Change>{{"User", "Name", "Ada", "Grace"},
                                         {"USER", "Mail", std::nullopt, "grace@example.org"}}));
}

TEST_F(SettingsSubscription, ASectionSubscriptionLearnsTheEntryAndTheValues) {
    Settings settings = openWith(sample);
    std::vector<Change> seen;
    // A name without '/' subscribes to the whole section, so both an existing entry and a newly
    // created one arrive here, the latter with no old value.
    const Subscription section =
        settings.onChange("User", [&](const Change& change) { seen.push_back(change); });
    settings.set("user/Name", "Grace");
    settings.set("User/Mail", "grace@example.org");
    settings.set("Directories/Temp", "/var/tmp");
    EXPECT_EQ(seen, (std::vector<Change>{{"user", "Name", "Ada", "Grace"},
                                         {"User", "Mail", std::nullopt, "grace@example.org"}}));
}

TEST_F(SettingsSubscription, NamesWithBlanksAroundTheSectionOrEntryAreMatchedAsTheFileMatches) {
    Settings settings = openWith("[A]\nx=1\n");
    std::vector<std::string> seen;
    std::vector<Subscription> subscriptions;
    for (const char* name : {" A / x ", "\ta/X", " a ", "A/x "}) {
        // Destroying a Subscription ends it, so the vector keeps all four alive until the write.
        // The callback copies the pointer name, which changes with each turn of the loop, but
        // shares seen.
        subscriptions.push_back(
            settings.onChange(name, [&seen, name](const Change&) { seen.emplace_back(name); }));
    }
    settings.set("A/x", "2");
    EXPECT_EQ(seen.size(), 4U) << "every spelling of A/x and of A heard the write";
}

TEST_F(SettingsSubscription, DirectoryCallbacksFollowTheWatchedEntriesOnly) {
    Settings settings = openWith(sample);
    int calls = 0;
    std::optional<std::filesystem::path> seenInside;
    const Subscription directories = settings.onDirectoryChange([&] {
        ++calls;
        // The callback reads through the object whose set() is still running, so the new value
        // must already be stored and get() must not block on that call.
        seenInside = settings.get<std::filesystem::path>("Directories/Work-Path");
    });
    settings.set("directories/work-path", "$(user)/projects");
    settings.set("Directories/Temp", "/var/tmp");
    settings.set("Directories/Explorer", "/srv");
    // Work-Path and Explorer count, Temp does not: three writes, two calls. The second call, after
    // Explorer was created, overwrites seenInside with the same path.
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(seenInside, scratch.path() / "projects") << "the callback read the profile";
}

TEST_F(SettingsSubscription, ACallbackMayEndItsOwnSubscription) {
    Settings settings = openWith(sample);
    int ownCalls = 0;
    int otherCalls = 0;
    std::optional<Subscription> own;
    own = settings.onChange("User/Name", [&](const Change&) {
        ++ownCalls;
        // Destroys the subscription while its own callback is still running; the delivery has to
        // survive that and still reach the other subscriber of the entry.
        own.reset();
    });
    const Subscription other = settings.onChange("User/Name", [&](const Change&) { ++otherCalls; });
    std::optional<Subscription> directory;
    int directoryCalls = 0;
    directory = settings.onDirectoryChange([&] {
        ++directoryCalls;
        directory.reset();
    });
    settings.set("User/Name", "Grace");
    settings.set("User/Name", "Linus");
    settings.set("Directories/Work-Path", "/a");
    settings.set("Directories/Work-Path", "/b");
    // Grace reaches both callbacks, which makes 1 and 1; own is gone by then, so Linus raises
    // otherCalls alone to 2.
    EXPECT_EQ(ownCalls, 1);
    EXPECT_EQ(otherCalls, 2);
    EXPECT_EQ(directoryCalls, 1);
    EXPECT_FALSE(own.has_value());
}

TEST_F(SettingsSubscription, CancelledAndMovedSubscriptions) {
    Settings settings = openWith(sample);
    int calls = 0;
    Subscription first = settings.onChange("User", [&](const Change&) { ++calls; });
    // Moving hands the registration over rather than doubling it: Grace is counted once, and Linus
    // arrives after cancel(), so calls ends at 1.
    Subscription moved = std::move(first);
    EXPECT_FALSE(first.active());
    EXPECT_TRUE(moved.active());
    settings.set("User/Name", "Grace");
    moved.cancel();
    EXPECT_FALSE(moved.active());
    settings.set("User/Name", "Linus");
    EXPECT_EQ(calls, 1);
}

TEST_F(SettingsSubscription, SubscriptionsMayEndAfterTheirSettingsObject) {
    const std::filesystem::path file = writeProfile(sample);
    std::optional<Settings> settings(Settings::open(file));
    int calls = 0;
    Subscription change = settings->onChange("User/Name", [&](const Change&) { ++calls; });
    Subscription directory = settings->onDirectoryChange([&] { ++calls; });
    settings->set("User/Name", "Grace");
    settings.reset();
    // The subscriptions hold the manager weakly: the profile was saved and closed at once.
    EXPECT_NE(readFile(file).find("Name=Grace"), std::string::npos);
    // active() stays true until the subscription is cancelled or moved from, even when its
    // Settings is gone. The cancel() that follows must cope with the missing manager, and so must
    // the destructor of directory.
    EXPECT_TRUE(change.active());
    change.cancel();
    {
        Settings other = Settings::open(file);
        other.set("User/Name", "Linus");
        other.set("Directories/Work-Path", "/elsewhere");
    }
    // The one call comes from Grace. Linus and the new Work-Path go through another object, and
    // neither callback hears them.
    EXPECT_EQ(calls, 1);
}

TEST_F(SettingsSubscription, AWatchedProfileReportsAnotherWritersChange) {
    const std::filesystem::path file = writeProfile(sample);
    Settings watched = Settings::open(file);
    std::mutex mutex;
    std::condition_variable changed;
    std::optional<Change> seen;
    // No dispatch() is called, so the callback runs on a thread other than the test's, and seen is
    // shared under the mutex.
    const Subscription name = watched.onChange("User/Name", [&](const Change& change) {
        const std::lock_guard<std::mutex> lock(mutex);
        seen = change;
        changed.notify_all();
    });
    try {
        watched.watch();
    } catch (const quellon::Error& error) {
        if (error.code() == std::errc::operation_not_supported) {
            GTEST_SKIP() << "the component cannot watch its profile: " << error.what();
        }
        throw;
    }
    {
        Settings other = Settings::open(file);
        other.set("User/Name", "Grace");
        ASSERT_TRUE(other.flush());
    }
    std::unique_lock<std::mutex> lock(mutex);
    // The predicate also covers a change that arrived before the wait began, whose notification
    // would otherwise be missed.
    ASSERT_TRUE(changed.wait_for(lock, std::chrono::seconds(10), [&] { return seen.has_value(); }))
        << "no change event within 10 seconds";
    EXPECT_EQ(seen->newValue, "Grace");
}
