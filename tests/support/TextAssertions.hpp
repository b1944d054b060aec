// The assertions on text the tests share, written for EXPECT_TRUE so that a failure shows the
// text and what it lacks. Free functions with no state.
#pragma once

#include <gtest/gtest.h>

#include <string>

/// Whether text holds part.
inline testing::AssertionResult holds(const std::string& text, const std::string& part) {
    if (text.find(part) != std::string::npos) {
        return testing::AssertionSuccess();
    }
    return testing::AssertionFailure() << "'" << text << "' lacks '" << part << "'";
}
