// ProfileTest is the fixture of the profile component's tests: a fresh temporary directory per
// test, removed with everything in it at the end, and helpers to put raw bytes into files there
// and read them back.
#pragma once

#include "quellon/profile/OProfile.hpp"
#include "tests/support/Files.hpp"
#include "tests/support/ScratchDirectory.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

class ProfileTest : public ::testing::Test {
protected:
    /// The path of name inside the test's directory.
    [[nodiscard]] std::string pathOf(const std::string& name) const {
        return (directory_ / name).string();
    }
    /// The names of the files in the test's directory, sorted, joined by "|".
    [[nodiscard]] std::string listDirectory() const {
        std::string joined;
        for (const std::string& name : filesIn(directory_)) {
            joined += (joined.empty() ? "" : "|") + name;
        }
        return joined;
    }
    /// The whole value of the entry as the profile reads it, or "<missing>".
    [[nodiscard]] static std::string valueOf(vos::OProfile& profile, const std::string& section,
                                             const std::string& entry) {
        String value;
        return profile.readValue(section.c_str(), entry.c_str(), value) ? value.str() : "<missing>";
    }
    /// The list that getSections or getSectionEntries produces, joined by "|".
    template <typename List>
    [[nodiscard]] static std::string joinList(List list) {
        std::vector<char> buffer(list(nullptr, 0));
        const std::uint32_t used = list(buffer.data(), static_cast<std::uint32_t>(buffer.size()));
        std::string joined;
        for (std::uint32_t at = 0; at + 1 < used; at += std::strlen(buffer.data() + at) + 1) {
            joined += (joined.empty() ? "" : "|") + std::string(buffer.data() + at);
        }
        return joined;
    }
    [[nodiscard]] static std::string sectionsOf(vos::OProfile& profile) {
        return joinList([&](char* buffer, std::uint32_t size) {
            return profile.getSections(nullptr, buffer, size);
        });
    }
    [[nodiscard]] static std::string entriesOf(vos::OProfile& profile, const std::string& section) {
        return joinList([&](char* buffer, std::uint32_t size) {
            return profile.getSectionEntries(section.c_str(), buffer, size);
        });
    }

    ScratchDirectory scratch_{"oprofile-"};
    const std::filesystem::path& directory_ = scratch_.path(); // the test's own directory
};
