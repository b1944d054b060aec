// openKeys lists the names with the registry's mutex held only for the listing, then makes the
// keys; a section or entry that another thread removes meanwhile must still give a key (which
// then finds nothing), never an empty reference in the sequence, which a client iterating the
// sequence would dereference. The stress test found this; here one thread lists while another
// removes and writes back the same entries, for a bounded number of rounds.
#include "quellon/registry/INIManager.hpp"
#include "quellon/runtime/InvalidRegistryException.hpp"
#include "quellon/runtime/InvalidValueException.hpp"
#include "quellon/runtime/TextConversion.hpp"
#include "quellon/runtime/XMultiServiceFactory.hpp"
#include "quellon/runtime/XRegistryKey.hpp"
#include "tests/support/ScratchDirectory.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <string>
#include <thread>

namespace {

constexpr int entryCount = 64;
constexpr int rounds = 300;

rtl::OUString ou(const std::string& text) {
    return StringToOUString(String(text));
}

/// The number of empty references in keys.
int emptyElements(const Sequence<XRegistryKeyRef>& keys) {
    int empty = 0;
    for (const XRegistryKeyRef& key : keys) {
        empty += key.is() ? 0 : 1;
    }
    return empty;
}

TEST(RegistryListingRace, OpenKeysNeverHandsOutAnEmptyReference) {
    ScratchDirectory scratch("quellon-listing-");
    const std::string path = (scratch.path() / "profile.ini").string();
    {
        std::ofstream profile(path, std::ios::binary);
        for (int section = 0; section < 4; ++section) {
            profile << "[S" << section << "]\n";
            for (int entry = 0; entry < entryCount; ++entry) {
                profile << "e" << entry << "=" << entry << "\n";
            }
        }
    }
    const XSimpleRegistryRef registry(new INIManager(XMultiServiceFactoryRef()));
    registry->open(ou(path), false, false);
    const XRegistryKeyRef root = registry->getRootKey();

    std::atomic<bool> listing{true};
    std::thread churn([&] {
        // Removes whole sections and writes them back, as long as the other thread lists.
        const XRegistryKeyRef writer = registry->getRootKey();
        for (int round = 0; listing.load(); ++round) {
            const std::string section = "S" + std::to_string(round % 4);
            writer->deleteKey(ou(section));
            for (int entry = 0; entry < entryCount; ++entry) {
                static_cast<void>(writer->createKey(
                    ou(section + "/e" + std::to_string(entry) + "/" + std::to_string(round))));
            }
        }
    });
    int empty = 0;
    for (int round = 0; round < rounds; ++round) {
        const Sequence<XRegistryKeyRef> sections = root->openKeys();
        empty += emptyElements(sections);
        for (const XRegistryKeyRef& section : sections) {
            if (section.is()) {
                empty += emptyElements(section->openKeys());
            }
        }
    }
    listing.store(false);
    churn.join();
    EXPECT_EQ(empty, 0) << "empty references among the listed keys";
}

} // namespace
