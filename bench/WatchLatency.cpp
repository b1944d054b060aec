// Latency of a watch, for both deliveries: a child process saves the profile 1,000 times for each,
// one save at a time; for each save the time from the end of the child's flush (CLOCK_MONOTONIC,
// shared by both processes) to the change callback in the parent's watching manager is measured,
// and the median, 99th percentile and largest latency are printed. Direct delivery calls back on
// the watcher thread; queued delivery on the main thread, which polls the manager's descriptor and
// dispatches. The target is a p99 under 50 ms for both. Then the parent's CPU time over a few idle
// seconds of watching is printed: an idle watch blocks in poll and should cost none.
//
// Usage: watch_latency [--saves N] [--idle-seconds S]
#include "quellon/config/ConfigManager.hpp"
#include "quellon/profile/OProfile.hpp"
#include "quellon/runtime/Implements.hpp"
#include "quellon/runtime/OWeakObject.hpp"
#include "quellon/runtime/TextConversion.hpp"
#include "quellon/runtime/XProfileWatch.hpp"
#include "quellon/runtime/XPropertyChangeListener.hpp"
#include "quellon/runtime/XWatchQueue.hpp"
#include "tests/support/ScratchDirectory.hpp"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <mutex>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

/// The monotonic clock in nanoseconds, the same in every process.
std::int64_t now() {
    timespec time{};
    clock_gettime(CLOCK_MONOTONIC, &time);
    return std::int64_t{time.tv_sec} * 1'000'000'000 + time.tv_nsec;
}

/// This process's CPU time in nanoseconds.
std::int64_t cpuTime() {
    timespec time{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &time);
    return std::int64_t{time.tv_sec} * 1'000'000'000 + time.tv_nsec;
}

/// Records when each value arrives in a change event.
class ArrivalListener : public usr::Implements<usr::OWeakObject, XPropertyChangeListener> {
public:
    void propertyChange(const PropertyChangeEvent& event) override {
        const int value = std::atoi(OUStringToString(event.NewValue.getString()).GetBuffer());
        const std::int64_t at = now();
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            last_ = value;
            arrival_ = at;
        }
        arrived_.notify_all();
    }
    void disposing(const EventObject&) override {}

    /// Whether value has arrived.
    bool arrived(int value) {
        const std::lock_guard<std::mutex> lock(mutex_);
        return last_ >= value;
    }
    /// The arrival time of value; -1 when it has not come within ten seconds.
    std::int64_t waitFor(int value) {
        std::unique_lock<std::mutex> lock(mutex_);
        const bool came =
            arrived_.wait_for(lock, std::chrono::seconds(10), [&] { return last_ >= value; });
        return came ? arrival_ : -1;
    }

private:
    std::mutex mutex_;
    std::condition_variable arrived_;
    int last_ = 0;
    std::int64_t arrival_ = 0;
};

/// The child: waits for a byte on go, saves the next value, sends the time its flush ended.
[[noreturn]] void saveInChild(const std::string& path, int go, int done, int saves) {
    vos::OProfile profile;
    if (!profile.open(path.c_str(), vos::OProfile::TOption_ReadWrite)) {
        _exit(1);
    }
    char byte = 0;
    for (int i = 1; i <= saves && read(go, &byte, 1) == 1; ++i) {
        profile.writeString("Bench", "Value", std::to_string(i).c_str());
        profile.flush();
        const std::int64_t ended = now();
        if (write(done, &ended, sizeof ended) != sizeof ended) {
            _exit(1);
        }
    }
    _exit(0);
}

/// The value at fraction of the sorted latencies.
double percentile(const std::vector<std::int64_t>& sorted, double fraction) {
    const auto index = static_cast<std::size_t>(fraction * static_cast<double>(sorted.size() - 1));
    return static_cast<double>(sorted[index]) / 1e6;
}

/// The parent's side of one run: lets the child save the values first to last, one at a time,
/// and answers each save's latency; empty when a save was never reported. With queue, the
/// callbacks run in its dispatch on this thread.
std::vector<std::int64_t> measure(ArrivalListener& listener, int go, int done, int first, int last,
                                  const XWatchQueueRef& queue) {
    std::vector<std::int64_t> latencies;
    for (int i = first; i <= last; ++i) {
        std::int64_t ended = 0;
        if (write(go, "s", 1) != 1 || read(done, &ended, sizeof ended) != sizeof ended) {
            return {};
        }
        if (queue.is()) {
            pollfd wait{queue->getPollDescriptor(), POLLIN, 0};
            while (!listener.arrived(i) && poll(&wait, 1, 10000) == 1) {
                queue->dispatch();
            }
        }
        const std::int64_t arrived = listener.waitFor(i);
        if (arrived < 0) {
            std::printf("save %d was never reported\n", i);
            return {};
        }
        latencies.push_back(arrived - ended);
    }
    return latencies;
}

/// Prints the figures of one run.
void report(const char* delivery, std::vector<std::int64_t> latencies) {
    std::sort(latencies.begin(), latencies.end());
    std::printf("%s delivery, saves %zu: median %.3f ms, p99 %.3f ms, max %.3f ms\n", delivery,
                latencies.size(), percentile(latencies, 0.5), percentile(latencies, 0.99),
                percentile(latencies, 1.0));
}

} // namespace

int main(int argc, char** argv) {
    int saves = 1000;
    int idleSeconds = 3;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--saves") == 0) {
            saves = std::atoi(argv[i + 1]);
        } else if (std::strcmp(argv[i], "--idle-seconds") == 0) {
            idleSeconds = std::atoi(argv[i + 1]);
        }
    }
    const ScratchDirectory scratch("quellon-watch-bench-");
    const std::string path = (scratch.path() / "watched.ini").string();
    std::ofstream(path) << "[Bench]\nValue=0\nOther=unchanged\n";
    int go[2];
    int done[2];
    if (saves < 1 || pipe(go) != 0 || pipe(done) != 0) {
        return 1;
    }
    const pid_t child = fork();
    if (child == 0) {
        saveInChild(path, go[0], done[1], 2 * saves);
    }
    const Reference<ConfigManager> manager(new ConfigManager(XMultiServiceFactoryRef()));
    manager->open(StringToOUString(String(path)), true, false);
    const Reference<ArrivalListener> listener = usr::makeReference<ArrivalListener>();
    manager->addPropertyChangeListener(
        rtl::OUString::createFromAscii("Bench/Value"),
        XPropertyChangeListenerRef(static_cast<XPropertyChangeListener*>(listener.get())));
    const XInterfaceRef object(static_cast<XConfigManager*>(manager.get()));
    const XProfileWatchRef watch(object, USR_QUERY);
    const XWatchQueueRef queue(object, USR_QUERY);
    if (!watch->startWatching()) {
        return 1;
    }
    const std::vector<std::int64_t> direct =
        measure(*listener, go[1], done[0], 1, saves, XWatchQueueRef());
    if (direct.empty() || !queue->startQueuedWatching()) {
        return 1;
    }
    const std::vector<std::int64_t> queued =
        measure(*listener, go[1], done[0], saves + 1, 2 * saves, queue);
    waitpid(child, nullptr, 0);
    if (queued.empty()) {
        return 1;
    }
    report("direct", direct);
    report("queued", queued);
    const std::int64_t cpuBefore = cpuTime();
    std::this_thread::sleep_for(std::chrono::seconds(idleSeconds));
    const std::int64_t cpuUsed = cpuTime() - cpuBefore;
    std::printf("idle watch: %.3f ms of CPU time in %d s\n", static_cast<double>(cpuUsed) / 1e6,
                idleSeconds);
    watch->stopWatching();
    return 0;
}
