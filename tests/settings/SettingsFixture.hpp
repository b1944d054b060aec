// SettingsFixture gives each test a fresh directory with a profile written from a text, opened
// through the settings library (which loads the built component beside itself), and a helper
// that reads the file back. One test owns it; no locking.
#pragma once

#include "quellon/settings/Settings.hpp"
#include "tests/support/Files.hpp"
#include "tests/support/ScratchDirectory.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

class SettingsFixture : public testing::Test {
protected:
    /// Writes text to a profile of the scratch directory and answers its path.
    std::filesystem::path writeProfile(const std::string& text, const std::string& name = "p.ini") {
        const std::filesystem::path path = scratch.path() / name;
        writeFile(path, text);
        return path;
    }
    /// Opens a profile holding text.
    quellon::Settings openWith(const std::string& text, const quellon::Options& options = {}) {
        return quellon::Settings::open(writeProfile(text), options);
    }

    ScratchDirectory scratch{"quellon-settings-"};
};
