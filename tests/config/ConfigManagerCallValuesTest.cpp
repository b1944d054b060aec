// Within one substitution call the manager works out each variable other than the directory
// variables once and uses that answer at every occurrence; what it keeps must still show every
// change in the next call.
#include "tests/config/ConfigFixture.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace config_test {
namespace {

class ConfigManagerCallValuesTest : public ConfigFixture {};

// $(path) is first met in the text and then again inside the entry: the entry's answer was
// formed with the environment, so it must not outlast the call.
TEST_F(ConfigManagerCallValuesTest, EnvironmentMetBeforeAnEntryThatNamesIt) {
    ::setenv("path", "p1", 1);
    const ManagerRef manager =
        openManager(writeProfile("p.ini", "[Directories]\nBookmark-Dir=/$(path)/b\n"));
    EXPECT_EQ(substitute(*manager, "$(path) $(bmkdirurl) $(path)"), "p1 file:///p1/b p1");
    ::setenv("path", "p2", 1);
    EXPECT_EQ(substitute(*manager, "$(path) $(bmkdirurl) $(path)"), "p2 file:///p2/b p2");
}

// A language that stands for the system's is named anew at each occurrence until a $(lang)
// settles it; from then on every call gives the settled language.
TEST_F(ConfigManagerCallValuesTest, NeutralLanguageSettledInOneCallStaysForTheNext) {
    const ManagerRef manager = openManager(writeProfile("p.ini", "[User]\nLanguage=0\n"));
    EXPECT_EQ(substitute(*manager, "$(langid)|$(vlang)"), "0|english");
    EXPECT_EQ(substitute(*manager, "$(langid)|$(lang)|$(langid)"), "0|de-DE|1031");
    EXPECT_EQ(substitute(*manager, "$(langid)|$(vlang)|$(lang)"), "1031|german|de-DE");
}

} // namespace
} // namespace config_test
