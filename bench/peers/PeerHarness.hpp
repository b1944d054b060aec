// The peer harness runs one workload of the peer comparison for one library and prints one
// "RESULT ..." line that bench/run-peers collects. Each library supplies a small adapter class
// (its load call, its getter, its setter and its save); runPeer() drives it the same way for
// every library, so the programs differ only where the libraries differ. One process runs one
// measurement; nothing here is shared between threads.
//
// An adapter provides:
//   static constexpr const char* name;          the library's name in the table
//   static constexpr bool canSave;              false for read-only libraries
//   bool load(const char* path);                W1: open the file, ready for lookups
//   long lookup(const char* section, const char* entry);
//                                               W2: the value's length, or -1 when missing
//   std::string value(const char* section, const char* entry);
//                                               the value itself, to verify a save
//   bool update(const char* section, const char* entry, const char* value);
//   bool save();                                write the loaded file back in place
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include <sys/types.h>

namespace peers {

/// One key of the generated profile, as listed in its keys file.
struct Key {
    std::string section;
    std::string entry;
};

/// The keys of a keys file ("section<TAB>entry" lines); exits the process when it is unreadable.
[[nodiscard]] std::vector<Key> loadKeys(const char* path);

/// The reads of W2: `existing` random reads of keys of the profile with one read of a missing
/// key after every ten, half of them in an existing section and half in a missing one. The
/// sequence depends only on the keys and the fixed seed. The names are copied one after another
/// in reading order, so that fetching them costs every library the same few cache misses.
class LookupPlan {
public:
    LookupPlan(const std::vector<Key>& keys, std::size_t existing);
    LookupPlan(const LookupPlan&) = delete;
    LookupPlan& operator=(const LookupPlan&) = delete;

    [[nodiscard]] std::size_t size() const { return sections_.size(); }
    /// How many of the first `reads` reads name an existing key.
    [[nodiscard]] static std::size_t expectedHits(std::size_t reads) { return reads - reads / 11; }
    [[nodiscard]] const char* section(std::size_t i) const { return sections_[i]; }
    [[nodiscard]] const char* entry(std::size_t i) const { return entries_[i]; }

private:
    /// Appends a NUL-terminated name to the arena; its offset.
    std::size_t store(std::string_view name);

    std::string arena_;
    std::vector<const char*> sections_;
    std::vector<const char*> entries_;
};

/// One change of W3: a key of the profile and its new value.
struct Update {
    const char* section;
    const char* entry;
    std::string value;
};

/// `count` changes of distinct random keys (fixed seed), each to a new value.
[[nodiscard]] std::vector<Update> makeUpdates(const std::vector<Key>& keys, std::size_t count);

/// Nanoseconds of the monotonic clock.
[[nodiscard]] long long nowNs();

/// A field of /proc/self/status in KiB ("VmRSS", "VmHWM"), or -1.
[[nodiscard]] long statusKb(const char* field);

/// Resets the process's peak resident size to its current one.
void resetPeak();

/// What a save left on disk: the file's inode and its number of comment lines.
struct FileFacts {
    bool exists = false;
    ino_t inode = 0;
    std::size_t commentLines = 0;
};

[[nodiscard]] FileFacts fileFacts(const char* path);

/// Copies a file; exits the process when that fails.
void copyFile(const char* from, const char* to);

/// Prints the RESULT line (fields "key=value" separated by blanks) and ends the process at
/// once, without tearing the loaded library state down.
[[noreturn]] void finish(const std::string& fields);

/// Prints the usage of a peer program and ends the process with status 2.
[[noreturn]] void usage(const char* program);

template <class Peer>
int runLoad(const char* profile) {
    Peer peer;
    resetPeak();
    const long before = statusKb("VmRSS");
    const long long start = nowNs();
    const bool loaded = peer.load(profile);
    const long long elapsed = nowNs() - start;
    const long peak = statusKb("VmHWM");
    if (!loaded) {
        std::fprintf(stderr, "%s: cannot load %s\n", Peer::name, profile);
        return 1;
    }
    finish("value=" + std::to_string(elapsed) + " rss_kb=" + std::to_string(peak - before));
}

/// Longest time that the lookup loop runs; a library too slow for every read of the plan is
/// timed on the reads it managed by then.
constexpr long long lookupBudgetNs = 10'000'000'000LL;

/// Times the reads of the plan through the peer's getter, all of them or as many as fit into the
/// budget; the summed lengths keep the reads from being optimised away and are printed with the
/// hit count.
template <class Peer>
std::string timeLookups(Peer& peer, const LookupPlan& plan) {
    std::size_t hits = 0;
    std::size_t bytes = 0;
    std::size_t reads = 0;
    const long long start = nowNs();
    while (reads < plan.size()) {
        const long length = peer.lookup(plan.section(reads), plan.entry(reads));
        if (length >= 0) {
            ++hits;
            bytes += static_cast<std::size_t>(length);
        }
        if (++reads % 4096 == 0 && nowNs() - start > lookupBudgetNs) {
            break;
        }
    }
    const long long elapsed = nowNs() - start;
    return "value=" + std::to_string(static_cast<double>(elapsed) / reads) +
           " reads=" + std::to_string(reads) + " hits=" + std::to_string(hits) +
           " expected=" + std::to_string(LookupPlan::expectedHits(reads)) +
           " bytes=" + std::to_string(bytes);
}

template <class Peer>
int runLookup(const char* profile, const char* keysPath) {
    const std::vector<Key> keys = loadKeys(keysPath);
    const LookupPlan plan(keys, 1'000'000);
    Peer peer;
    if (!peer.load(profile)) {
        std::fprintf(stderr, "%s: cannot load %s\n", Peer::name, profile);
        return 1;
    }
    finish(timeLookups(peer, plan));
}

/// Counts the changes that a fresh load of the saved file shows.
template <class Peer>
std::size_t countVerified(const char* path, const std::vector<Update>& updates) {
    Peer reloaded;
    if (!reloaded.load(path)) {
        return 0;
    }
    std::size_t verified = 0;
    for (const Update& update : updates) {
        verified += reloaded.value(update.section, update.entry) == update.value ? 1 : 0;
    }
    return verified;
}

template <class Peer>
int runSave(const char* profile, const char* keysPath, const char* workDir) {
    if constexpr (!Peer::canSave) {
        static_cast<void>(profile);
        static_cast<void>(keysPath);
        static_cast<void>(workDir);
        finish("value=nan");
    } else {
        const std::vector<Key> keys = loadKeys(keysPath);
        const std::vector<Update> updates = makeUpdates(keys, 500);
        const std::string copy = std::string(workDir) + "/" + Peer::name + "-w3.ini";
        copyFile(profile, copy.c_str());
        const FileFacts original = fileFacts(copy.c_str());
        std::size_t saved = 0;
        long long elapsed = 0;
        {
            Peer peer;
            if (!peer.load(copy.c_str())) {
                std::fprintf(stderr, "%s: cannot load %s\n", Peer::name, copy.c_str());
                return 1;
            }
            const long long start = nowNs();
            for (const Update& update : updates) {
                saved += peer.update(update.section, update.entry, update.value.c_str()) ? 1 : 0;
            }
            const bool written = peer.save();
            elapsed = nowNs() - start;
            if (!written || saved != updates.size()) {
                std::fprintf(stderr, "%s: update or save failed\n", Peer::name);
                return 1;
            }
        }
        const FileFacts after = fileFacts(copy.c_str());
        const std::size_t verified = countVerified<Peer>(copy.c_str(), updates);
        std::remove(copy.c_str());
        finish("value=" + std::to_string(elapsed) +
               " replaced=" + (after.inode != original.inode ? "1" : "0") +
               " comments_kept=" + (after.commentLines == original.commentLines ? "1" : "0") +
               " verified=" + std::to_string(verified) +
               " expected=" + std::to_string(updates.size()));
    }
}

/// How many runs W0 makes at most, and for how long.
constexpr std::size_t smallRuns = 20'000;
constexpr long long smallBudgetNs = 2'000'000'000LL;
/// How many entries one run of W0 reads.
constexpr std::size_t smallReads = 20;

/// W0 on the small profile: each run makes a peer, loads the file, reads 20 of its entries
/// (distinct, fixed seed) and ends the peer. The value is the median run; hits counts the reads
/// that found their entry, over all runs.
template <class Peer>
int runSmall(const char* profile, const char* keysPath) {
    const std::vector<Key> keys = loadKeys(keysPath);
    const std::vector<Update> reads = makeUpdates(keys, smallReads);
    std::vector<long long> runs;
    runs.reserve(smallRuns);
    std::size_t hits = 0;
    const long long begin = nowNs();
    while (runs.size() < smallRuns && nowNs() - begin < smallBudgetNs) {
        const long long start = nowNs();
        {
            Peer peer;
            if (!peer.load(profile)) {
                std::fprintf(stderr, "%s: cannot load %s\n", Peer::name, profile);
                return 1;
            }
            for (const Update& read : reads) {
                hits += peer.lookup(read.section, read.entry) >= 0 ? 1 : 0;
            }
        }
        runs.push_back(nowNs() - start);
    }
    std::sort(runs.begin(), runs.end());
    finish("value=" + std::to_string(runs[runs.size() / 2]) +
           " runs=" + std::to_string(runs.size()) + " hits=" + std::to_string(hits) +
           " expected=" + std::to_string(runs.size() * reads.size()));
}

/// The main program of a peer: `<program> load <profile>`, `<program> lookup <profile> <keys>`,
/// `<program> save <profile> <keys> <work-dir>` or `<program> small <profile> <keys>`.
template <class Peer>
int runPeer(int argc, char** argv) {
    const std::string_view workload = argc > 1 ? argv[1] : "";
    if (workload == "load" && argc == 3) {
        return runLoad<Peer>(argv[2]);
    }
    if (workload == "lookup" && argc == 4) {
        return runLookup<Peer>(argv[2], argv[3]);
    }
    if (workload == "save" && argc == 5) {
        return runSave<Peer>(argv[2], argv[3], argv[4]);
    }
    if (workload == "small" && argc == 4) {
        return runSmall<Peer>(argv[2], argv[3]);
    }
    usage(argv[0]);
}

} // namespace peers
