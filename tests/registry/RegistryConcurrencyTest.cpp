// Threads reading, writing, listing, deleting and closing keys of one registry while another
// thread closes and reopens it. Bounded by iteration counts; run under ThreadSanitizer in CI.
#include "tests/registry/RegistryFixture.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

namespace {

constexpr int Rounds = 300;

/// A key that one thread keeps replacing and closing while others use it.
class SharedKey {
public:
    explicit SharedKey(XRegistryKeyRef key)
        : key_(std::move(key)) {}
    [[nodiscard]] XRegistryKeyRef get() {
        std::lock_guard<std::mutex> lock(mutex_);
        return key_;
    }
    /// Puts next in place, unless it is empty (the registry was closed), and closes the key it
    /// replaces (outside the slot's lock).
    void replace(XRegistryKeyRef next) {
        if (!next.is()) {
            return;
        }
        XRegistryKeyRef previous;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            previous = std::exchange(key_, std::move(next));
        }
        previous->closeKey();
    }

private:
    std::mutex mutex_;
    XRegistryKeyRef key_;
};

/// Runs body, counting the registry errors that a key closed or changed by another thread may
/// raise; anything else escapes and fails the test.
template <class Body>
void tolerant(std::atomic<int>& expectedErrors, Body&& body) {
    try {
        body();
    } catch (const InvalidRegistryException&) {
        ++expectedErrors;
    } catch (const InvalidValueException&) {
        ++expectedErrors;
    }
}

TEST(RegistryConcurrency, KeysAndRegistryUnderContention) {
    RegistryFixture fixture("[S0]\nE0=0\n[S1]\nE1=1\n[S2]\nE2=2\n");
    const XSimpleRegistryRef registry = fixture.open();
    const XRegistryKeyRef root = registry->getRootKey();
    SharedKey entry(root->openKey(u"S1/E1"));
    SharedKey section(root->openKey(u"S1"));
    std::atomic<int> errors{0};

    std::vector<std::thread> threads;
    threads.emplace_back([&] { // reader
        for (int i = 0; i < Rounds; ++i) {
            tolerant(errors, [&] { static_cast<void>(entry.get()->getStringValue()); });
            tolerant(errors, [&] { static_cast<void>(section.get()->getKeyNames()); });
            tolerant(errors, [&] { static_cast<void>(root->openKeys()); });
            tolerant(errors, [&] { static_cast<void>(entry.get()->getKeyName()); });
        }
    });
    threads.emplace_back([&] { // writer
        for (int i = 0; i < Rounds; ++i) {
            const rtl::OUString value = ou(std::to_string(i));
            tolerant(errors, [&] { entry.get()->setStringValue(value); });
            tolerant(errors, [&] { static_cast<void>(section.get()->createKey(u"E3/x")); });
            tolerant(errors, [&] { static_cast<void>(root->createKey(u"S3/E/" + value)); });
        }
    });
    threads.emplace_back([&] { // deleter and lister
        for (int i = 0; i < Rounds; ++i) {
            tolerant(errors, [&] { section.get()->deleteKey(u"E1"); });
            tolerant(errors, [&] { root->deleteKey(u"S3"); });
            tolerant(errors, [&] {
                for (const auto& key : section.get()->openKeys()) {
                    if (key.is()) {
                        static_cast<void>(key->getValueType());
                    }
                }
            });
        }
    });
    threads.emplace_back([&] { // closer
        for (int i = 0; i < Rounds; ++i) {
            tolerant(errors, [&] { entry.replace(root->createKey(u"S1/E1")); });
            tolerant(errors, [&] { section.replace(root->createKey(u"S1")); });
        }
    });
    threads.emplace_back([&] { // registry close and reopen
        for (int i = 0; i < Rounds / 10; ++i) {
            registry->close();
            static_cast<void>(registry->getRootKey());
            registry->open(ou(fixture.profile().string()), false, false);
        }
    });
    for (auto& thread : threads) {
        thread.join();
    }

    ASSERT_TRUE(registry->isValid());
    EXPECT_TRUE(root->isValid());
    EXPECT_EQ(utf8(root->openKey(u"S0/E0")->getStringValue()), "0");
    const XRegistryKeyRef made = root->createKey(u"S1/E1/final");
    ASSERT_TRUE(made.is());
    EXPECT_EQ(utf8(made->getStringValue()), "final");
}

} // namespace
