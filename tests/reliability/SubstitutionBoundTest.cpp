// Variable substitution ends within its bounds even when directory entries name themselves or
// each other many times, and its result grows by at most VariableSubstitution::MaxGrowth. Each
// nested resolution that meets a bound is discarded, so it must end at that bound: before, an
// entry holding its own variable n times cost n to the power of the nesting depth (8) lookups, so
// a 300-byte line kept substituteVariables busy for hours; and an entry naming another one 3,000
// times resolved that one 3,000 times.
#include "quellon/config/ConfigManager.hpp"
#include "quellon/config/VariableSubstitution.hpp"
#include "quellon/runtime/TextConversion.hpp"
#include "quellon/runtime/XMultiServiceFactory.hpp"
#include "tests/support/ScopedEnvironmentVariable.hpp"
#include "tests/support/ScratchDirectory.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <string>

namespace {

/// text repeated count times.
std::string repeated(const std::string& text, int count) {
    std::string all;
    for (int index = 0; index < count; ++index) {
        all += text;
    }
    return all;
}

TEST(SubstitutionBound, SelfNamingDirectoryEntriesStayUnresolvedAtOnce) {
    ScratchDirectory scratch("quellon-bound-");
    const std::string path = (scratch.path() / "profile.ini").string();
    std::ofstream(path, std::ios::binary)
        << "[Directories]\n"
        << "Work-Path=" << repeated("$(workdirurl)", 24) << "\n"
        << "Bookmark-Dir=" << repeated("$(expldirurl)$(workdirurl)", 12) << "\n"
        << "Explorer=" << repeated("$(bmkdirurl)", 24) << "\n";
    const Reference<ConfigManager> manager(new ConfigManager(XMultiServiceFactoryRef()));
    manager->open(StringToOUString(String(path)), true, false);

    const rtl::OUString result = manager->substituteVariables(
        StringToOUString(String("$(workdirurl)|$(bmkdirurl)|$(expldirurl)|$(user)")));
    EXPECT_EQ(OUStringToString(result).str(),
              "$(workdirurl)|$(bmkdirurl)|$(expldirurl)|" + scratch.path().string());
}

TEST(SubstitutionBound, NestedResolutionEndsAtItsFirstBound) {
    // A source that resolves its one variable the way the manager resolves a directory entry:
    // a nested substitution of a text naming that variable 24 times, one level deeper.
    int lookups = 0;
    VariableSubstitution::ValueSource source;
    source = [&](VariableSubstitution::Variable, unsigned level) {
        ++lookups;
        VariableSubstitution nested(String(repeated("$(workdirurl)", 24)), level);
        nested.runUntilBound(source);
        return VariableSubstitution::Lookup{std::nullopt, nested.reachedBound()};
    };
    VariableSubstitution top(String("$(workdirurl)"), 0);
    top.run(source);
    EXPECT_TRUE(top.reachedBound());
    EXPECT_EQ(top.result().str(), "$(workdirurl)");
    EXPECT_LE(lookups, static_cast<int>(VariableSubstitution::MaxDepth) + 1)
        << "one chain of nested lookups, not one per occurrence";
}

/// A configuration manager on a profile of the given [Directories] lines in its own directory,
/// with the environment variable "path" set to path (unset when none).
class BoundedManager {
public:
    BoundedManager(const std::string& directories, const std::optional<std::string>& path)
        : path_("path", path) {
        const std::string profile = (scratch_.path() / "profile.ini").string();
        std::ofstream(profile, std::ios::binary) << "[Directories]\n" << directories;
        manager_->open(StringToOUString(String(profile)), true, false);
    }

    [[nodiscard]] std::string substitute(const std::string& text) const {
        return OUStringToString(manager_->substituteVariables(StringToOUString(String(text))))
            .str();
    }

private:
    ScratchDirectory scratch_{"quellon-bound-"};
    ScopedEnvironmentVariable path_;
    Reference<ConfigManager> manager_{new ConfigManager(XMultiServiceFactoryRef())};
};

TEST(SubstitutionBound, EntryNamingAnotherManyTimesResolvesAtEveryOccurrence) {
    // Bookmark-Dir resolves to the empty text, which names no directory, so each of Explorer's
    // 3,000 $(bmkdirurl) stays as text: Explorer gives what it gives without a Bookmark-Dir.
    const std::string explorer = "Explorer=" + repeated("$(bmkdirurl)", 3000) + "\n";
    const BoundedManager manager(explorer + "Bookmark-Dir=" + repeated("$(path)", 9000) + "\n",
                                 std::nullopt);
    const std::string url = BoundedManager(explorer, std::nullopt).substitute("$(expldirurl)");
    ASSERT_TRUE(url.starts_with("file://"));
    EXPECT_EQ(manager.substitute("$(expldirurl)|$(expldirurl)|$(expldirurl)"),
              url + "|" + url + "|" + url);
}

TEST(SubstitutionBound, UrlsFillTheTextUpToTheGrowthBound) {
    const std::string directory = "/" + repeated("b", 30000);
    const BoundedManager manager("Bookmark-Dir=" + directory + "\n", std::nullopt);
    const std::string url = "file://" + directory;
    const std::string variable = "$(bmkdirurl)";
    const int occurrences = 100;
    // Each replacement grows the text by the URL's length less the variable's.
    const auto fitting =
        static_cast<int>(VariableSubstitution::MaxGrowth / (url.size() - variable.size()));
    EXPECT_EQ(manager.substitute(repeated(variable, occurrences)),
              repeated(url, fitting) + repeated(variable, occurrences - fitting));
}

TEST(SubstitutionBound, EntryPastItsOwnGrowthBoundStaysUnresolved) {
    const std::string directory = "/" + repeated("b", 30000);
    const BoundedManager manager("Bookmark-Dir=" + directory +
                                     "\nExplorer=" + repeated("$(bmkdirurl)", 100) + "\n",
                                 std::nullopt);
    EXPECT_EQ(manager.substitute("$(expldirurl)|$(bmkdirurl)"), "$(expldirurl)|file://" + directory)
        << "the entry's bound leaves the rest of the text to be resolved";
}

TEST(SubstitutionBound, ValueNamingItselfTenTimesStaysWithinTheGrowthBound) {
    const std::string variable = "$(path)";
    const BoundedManager manager("", repeated(variable, 10));
    const std::string result = manager.substitute(variable);
    // Every replacement grows the text by nine copies of the variable, until the next would
    // pass the bound.
    EXPECT_LE(result.size(), variable.size() + VariableSubstitution::MaxGrowth);
    EXPECT_GT(result.size() + 9 * variable.size(), VariableSubstitution::MaxGrowth);
    EXPECT_EQ(result, repeated(variable, static_cast<int>(result.size() / variable.size())));
}

} // namespace
