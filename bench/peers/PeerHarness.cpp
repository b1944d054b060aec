/*
 * Supplies the parts of the peer harness that do not depend on the library measured: reading keys,
 * drawing the workload, clock and memory readings, file checks and the ways a process ends. The
 * names read by loadKeys feed both LookupPlan and makeUpdates, which draw from them with fixed
 * seeds. Update entries point into that key list, so it has to outlive them, while a LookupPlan
 * holds its own copies. Errors here end the process instead of returning to the workload.
 */
#include "bench/peers/PeerHarness.hpp"

#include "bench/peers/SplitMix.hpp"

#include <chrono>
#include <fstream>
#include <unordered_set>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace peers {

namespace {

// Changing a seed changes the workload, so figures taken before and after no longer compare.
constexpr std::uint64_t lookupSeed = 0x100c0de;
constexpr std::uint64_t updateSeed = 0x5a7ed;

/// Ends the process with a message on standard error.
[[noreturn]] void fail(const std::string& message) {
    std::fprintf(stderr, "%s\n", message.c_str());
    std::exit(1);
}

/// True when the line's first non-blank character starts a comment.
bool isComment(std::string_view line) {
    const std::size_t first = line.find_first_not_of(" \t");
    return first != std::string_view::npos && (line[first] == '#' || line[first] == ';');
}

} // namespace

std::vector<Key> loadKeys(const char* path) {
    std::ifstream in(path);
    if (!in) {
        fail(std::string("cannot read keys file ") + path);
    }
    std::vector<Key> keys;
    std::string line;
    while (std::getline(in, line)) {
        // Splits at the first tab, so an entry may itself contain tabs; lines without one are
        // skipped.
        const std::size_t tab = line.find('\t');
        if (tab != std::string::npos) {
            keys.push_back({line.substr(0, tab), line.substr(tab + 1)});
        }
    }
    // LookupPlan indexes the list without checking for an empty one.
    if (keys.empty()) {
        fail(std::string("no keys in ") + path);
    }
    return keys;
}

LookupPlan::LookupPlan(const std::vector<Key>& keys, std::size_t existing) {
    SplitMix random(lookupSeed);
    // Offsets, not pointers, because the arena may reallocate while it grows.
    std::vector<std::pair<std::size_t, std::size_t>> offsets;
    offsets.reserve(existing + existing / 10);
    for (std::size_t i = 0; i < existing; ++i) {
        const Key& key = keys[random.below(keys.size())];
        // Stored in its own statement, since the order in which two arguments are evaluated is
        // unspecified and the section must come first in the arena.
        const std::size_t section = store(key.section);
        offsets.emplace_back(section, store(key.entry));
        if (i % 10 != 9) {
            continue;
        }
        const Key& other = keys[random.below(keys.size())];
        // Each group adds 11 reads, an odd number, so the parity alternates: 10 reads stored gives
        // an unset entry, 21 a missing section, 32 an unset entry again.
        if (offsets.size() % 2 == 0) {
            const std::size_t otherSection = store(other.section);
            offsets.emplace_back(otherSection, store(other.entry + "-Unset"));
        } else {
            const std::size_t otherSection = store(other.section + "-Gone");
            offsets.emplace_back(otherSection, store(other.entry));
        }
    }
    // No name is added from here on, so pointers into the arena stay valid.
    sections_.reserve(offsets.size());
    entries_.reserve(offsets.size());
    for (const auto& [section, entry] : offsets) {
        sections_.push_back(arena_.data() + section);
        entries_.push_back(arena_.data() + entry);
    }
}

std::size_t LookupPlan::store(std::string_view name) {
    const std::size_t offset = arena_.size();
    arena_ += name;
    arena_ += '\0';
    return offset;
}

std::vector<Update> makeUpdates(const std::vector<Key>& keys, std::size_t count) {
    SplitMix random(updateSeed);
    std::unordered_set<std::size_t> chosen;
    std::vector<Update> updates;
    // The second condition ends the loop once every key is taken; the result is then shorter than
    // count.
    while (updates.size() < count && chosen.size() < keys.size()) {
        const std::size_t index = random.below(keys.size());
        if (!chosen.insert(index).second) {
            continue;
        }
        // The running number makes each new value distinct even when the random part repeats.
        updates.push_back({keys[index].section.c_str(), keys[index].entry.c_str(),
                           "changed " + std::to_string(updates.size()) + " value " +
                               std::to_string(random.below(1000000))});
    }
    return updates;
}

long long nowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

long statusKb(const char* field) {
    std::ifstream in("/proc/self/status");
    std::string line;
    // The colon keeps a field from matching a longer name that begins with it.
    const std::string prefix = std::string(field) + ":";
    while (std::getline(in, line)) {
        if (line.compare(0, prefix.size(), prefix) == 0) {
            return std::strtol(line.c_str() + prefix.size(), nullptr, 10);
        }
    }
    return -1;
}

void resetPeak() {
    const int fd = ::open("/proc/self/clear_refs", O_WRONLY);
    if (fd >= 0) {
        // A failed write only leaves the peak where it was.
        static_cast<void>(!::write(fd, "5", 1));
        ::close(fd);
    }
}

FileFacts fileFacts(const char* path) {
    FileFacts facts;
    struct stat status {};
    if (::stat(path, &status) != 0) {
        return facts;
    }
    facts.exists = true;
    // A save that puts a new file in place of the old one shows up as a different inode.
    facts.inode = status.st_ino;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        facts.commentLines += isComment(line) ? 1 : 0;
    }
    return facts;
}

void copyFile(const char* from, const char* to) {
    std::ifstream in(from, std::ios::binary);
    std::ofstream out(to, std::ios::binary | std::ios::trunc);
    out << in.rdbuf();
    // Closing first flushes the buffer, so a late write error is seen by the check below.
    out.close();
    if (!in || !out) {
        fail(std::string("cannot copy ") + from + " to " + to);
    }
}

void finish(const std::string& fields) {
    std::printf("RESULT %s\n", fields.c_str());
    // _Exit does not flush stdio buffers, so without this the line could be lost when stdout is a
    // pipe.
    std::fflush(stdout);
    std::_Exit(0);
}

void usage(const char* program) {
    std::fprintf(stderr,
                 "usage: %s load <profile> | lookup <profile> <keys> | "
                 "save <profile> <keys> <work-dir> | small <profile> <keys>\n",
                 program);
    std::exit(2);
}

} // namespace peers
