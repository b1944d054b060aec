// Threads opening entry keys through the root and a section key, reading and dropping them, while
// others write the entries through other keys and close and reopen the registry: every read gives
// a value that was written, or a registry error. Bounded by iteration counts; run under
// ThreadSanitizer in CI.
#include "tests/registry/RegistryFixture.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int Rounds = 400;

/// Opens the entry through key (the root or the section key) with name and reads it; the value,
/// "" for a missing entry, or "error" for a registry error raised by a closed registry.
std::string openAndRead(XRegistryKey& key, const rtl::OUString& name) {
    try {
        const XRegistryKeyRef entry = key.openKey(name);
        return entry.is() ? utf8(entry->getStringValue()) : "";
    } catch (const InvalidRegistryException&) {
        return "error";
    } catch (const InvalidValueException&) {
        return "error";
    }
}

TEST(EntryKeyConcurrency, OpenedKeysReadWhatWasWritten) {
    RegistryFixture fixture("[S]\nE=w0\nF=f\n");
    const XSimpleRegistryRef registry = fixture.open();
    const XRegistryKeyRef root = registry->getRootKey();
    const XRegistryKeyRef section = root->openKey(u"S");
    ASSERT_TRUE(section.is());
    std::atomic<bool> unexpected{false};

    const auto reader = [&](XRegistryKey& key, const rtl::OUString& name) {
        for (int i = 0; i < Rounds; ++i) {
            const std::string value = openAndRead(key, name);
            const bool written = value.size() > 1 && value[0] == 'w';
            if (!written && value != "error" && value != "") {
                unexpected = true;
            }
        }
    };
    std::vector<std::thread> threads;
    threads.emplace_back([&] { reader(*root, u"S/E"); });
    threads.emplace_back([&] { reader(*section, u"e"); });
    threads.emplace_back([&] { // writer through keys of its own
        for (int i = 1; i < Rounds; ++i) {
            try {
                const XRegistryKeyRef writerRoot = registry->getRootKey();
                const XRegistryKeyRef writer =
                    writerRoot.is() ? writerRoot->createKey(u"S/E") : XRegistryKeyRef();
                if (writer.is()) {
                    writer->setStringValue(ou("w" + std::to_string(i)));
                }
            } catch (const InvalidRegistryException&) {
            } catch (const InvalidValueException&) {
            }
        }
    });
    threads.emplace_back([&] { // registry close and reopen
        for (int i = 0; i < Rounds / 20; ++i) {
            registry->close();
            registry->open(ou(fixture.profile().string()), false, false);
        }
    });
    for (auto& thread : threads) {
        thread.join();
    }

    EXPECT_FALSE(unexpected) << "a read gave a value that nobody wrote";
    ASSERT_TRUE(registry->isValid());
    const std::string last = openAndRead(*root, u"S/E");
    EXPECT_EQ(last, openAndRead(*section, u"E"));
    EXPECT_EQ(last[0], 'w');
}

} // namespace
