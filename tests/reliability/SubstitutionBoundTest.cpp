// Variable substitution ends within its bounds even when directory entries name themselves many
// times. Each nested resolution that meets a bound is discarded, so it must end at that bound:
// before, an entry holding its own variable n times cost n to the power of the nesting depth (8)
// lookups, so a 300-byte line kept substituteVariables busy for hours.
#include "config/ConfigManager.hpp"
#include "config/VariableSubstitution.hpp"
#include "runtime/TextConversion.hpp"
#include "runtime/XMultiServiceFactory.hpp"
#include "tests/support/ScratchDirectory.hpp"

#include <gtest/gtest.h>

#include <fstream>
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

} // namespace
