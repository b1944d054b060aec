// ProfileCacheTest is the fixture of ProfileCache's tests: a fresh directory per test with one
// profile path and its own cache, helpers to write and read the file and to register listeners,
// and a check that every test object is gone once the cache has ended.
#pragma once

#include "quellon/profile/ProfileCache.hpp"
#include "quellon/runtime/TextConversion.hpp"
#include "tests/profile/Held.hpp"
#include "tests/profile/Manager.hpp"
#include "tests/support/Files.hpp"
#include "tests/support/RecordingListener.hpp"
#include "tests/support/ScratchDirectory.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

/// The 8-bit form of an interface string.
inline std::string narrow(const rtl::OUString& text) {
    return OUStringToString(text).str();
}

/// The interface form of an 8-bit text.
inline rtl::OUString wide(const std::string& text) {
    return StringToOUString(String(text));
}

/// An event value as text, or nothing when it is void.
inline std::optional<std::string> textOf(const UsrAny& value) {
    if (value.isVoid()) {
        return std::nullopt;
    }
    return narrow(value.getString());
}

/// The number of test objects (listeners and stand-in managers) alive in the process.
inline int liveObjects() {
    return RecordingListener::live().load() + Manager::live().load();
}

/// Each test has a fresh directory with one profile path and its own cache; it ends with every
/// test object gone once the cache has ended.
class ProfileCacheTest : public testing::Test {
protected:
    void TearDown() override {
        cache.reset();
        EXPECT_EQ(liveObjects(), 0) << "a test object outlived its test";
    }

    [[nodiscard]] std::string profilePath(const std::string& name = "test.ini") const {
        return (scratch.path() / name).string();
    }
    void writeFile(const std::string& content, const std::string& name = "test.ini") const {
        ::writeFile(profilePath(name), content);
    }
    [[nodiscard]] std::string fileBytes(const std::string& name = "test.ini") const {
        return readFile(profilePath(name));
    }
    void openProfile(const std::string& content = "", const std::string& name = "test.ini") {
        writeFile(content, name);
        ASSERT_TRUE(cache->open(profilePath(name).c_str(), vos::OProfile::TOption_ReadWrite));
    }
    [[nodiscard]] std::optional<std::string> read(const char* section, const char* entry) {
        String value;
        if (!cache->readValue(section, entry, value)) {
            return std::nullopt;
        }
        return value.str();
    }
    void listen(const std::string& name, const HeldChange& listener) {
        cache->impl_addPropertyChangeListener(wide(name), listener.ref);
    }

    ScratchDirectory scratch;
    std::unique_ptr<ProfileCache> cache = std::make_unique<ProfileCache>();
};

using Values = std::pair<std::optional<std::string>, std::optional<std::string>>;

inline std::vector<Values> valuesOf(const RecordingListener& recorder) {
    std::vector<Values> values;
    for (const RecordingListener::Call& event : recorder.calls("change")) {
        values.emplace_back(textOf(event.oldValue), textOf(event.newValue));
    }
    return values;
}
