// Where a lookup found a value (locate) stays good until the model may have changed: every
// change, take-in, save, close and open forgets it; reads keep it.
#include "tests/profile/ProfileTest.hpp"

#include <functional>

namespace {

// Checks how long a Place, which locate returns and valueAt turns back into a value, stays usable.
// The parameterised test opens Content, locates Sec/Ent, runs one step and expects valueAt to give
// nothing, even where the step leaves Ent itself alone. A step gets both the open profile and the
// path, so it can act through the profile or rewrite the file behind it. The last test runs reads
// instead and expects the same place to go on answering.
constexpr const char* Content = "[Sec]\nEnt=val\nOther=x\n[Empty]\n\n";

struct PlaceCase {
    const char* name;
    std::function<void(vos::OProfile&, const std::string& path)> step;
};

void PrintTo(const PlaceCase& item, std::ostream* out) {
    *out << item.name;
}

class OProfilePlaceChange : public ProfileTest, public testing::WithParamInterface<PlaceCase> {};

TEST_P(OProfilePlaceChange, ForgetsThePlace) {
    const std::string path = pathOf("p.ini");
    writeFile(path, Content);
    vos::OProfile profile;
    ASSERT_TRUE(profile.open(path.c_str(), vos::OProfile::TOption_ReadWrite));
    const std::optional<vos::OProfile::Place> place = profile.locate("Sec", "Ent");
    ASSERT_TRUE(place.has_value());
    // Shows that the place worked before the step; otherwise a place that never answered would
    // pass the final check.
    ASSERT_EQ(profile.valueAt(*place), std::optional<std::string_view>("val"));
    GetParam().step(profile, path);
    EXPECT_FALSE(profile.valueAt(*place).has_value());
}

INSTANTIATE_TEST_SUITE_P(
    Steps, OProfilePlaceChange,
    testing::Values(
        PlaceCase{"WriteOfTheEntry",
                  [](vos::OProfile& p, const std::string&) { p.writeString("Sec", "Ent", "new"); }},
        PlaceCase{"WriteOfAnotherEntry",
                  [](vos::OProfile& p, const std::string&) { p.writeString("Sec", "Other", "y"); }},
        PlaceCase{"NewEntry",
                  [](vos::OProfile& p, const std::string&) { p.writeString("New", "N", "1"); }},
        PlaceCase{"TextWrite",
                  [](vos::OProfile& p, const std::string&) {
                      static_cast<void>(p.writeText("sec", "ent", "new"));
                  }},
        PlaceCase{"RemovalOfTheEntry",
                  [](vos::OProfile& p, const std::string&) { p.removeEntry("Sec", "Ent"); }},
        PlaceCase{"RemovalOfAnotherEntry",
                  [](vos::OProfile& p, const std::string&) { p.removeEntry("Sec", "Other"); }},
        PlaceCase{"SectionRemoval",
                  [](vos::OProfile& p, const std::string&) { p.removeSection("Empty"); }},
        PlaceCase{"FlushTakingInAnOutsideChange",
                  [](vos::OProfile& p, const std::string& path) {
                      // The file is rewritten behind the open profile: 24 bytes instead of 31, so
                      // it differs in size as well as in content.
                      writeFile(path, "[Sec]\nEnt=outside value\n");
                      // The profile has no change of its own to save here, so it is the take-in
                      // that must forget the place.
                      p.flush();
                  }},
        PlaceCase{"TakeInOfAnOutsideChange",
                  [](vos::OProfile& p, const std::string& path) {
                      writeFile(path, "[Sec]\nEnt=outside value\n");
                      p.takeInOutsideChanges();
                  }},
        PlaceCase{"Close", [](vos::OProfile& p, const std::string&) { p.close(); }},
        PlaceCase{"OpenAgain",
                  [](vos::OProfile& p, const std::string& path) {
                      // Opened again without a close and with the same bytes: "val" stands where
                      // it stood, yet a place from the earlier open must not answer.
                      p.open(path.c_str(), vos::OProfile::TOption_ReadWrite);
                  }}),
    [](const testing::TestParamInfo<PlaceCase>& info) { return std::string(info.param.name); });

class OProfilePlaceRead : public ProfileTest {};

TEST_F(OProfilePlaceRead, ReadsKeepThePlace) {
    const std::string path = pathOf("p.ini");
    writeFile(path, Content);
    vos::OProfile profile;
    ASSERT_TRUE(profile.open(path.c_str(), vos::OProfile::TOption_ReadWrite));
    // Case and outer blanks do not count in a lookup, so this finds Ent of [Sec].
    const std::optional<vos::OProfile::Place> place = profile.locate("SEC ", " ent");
    ASSERT_TRUE(place.has_value());
    EXPECT_EQ(valueOf(profile, "Sec", "Other"), "x");
    EXPECT_EQ(entriesOf(profile, "Sec"), "Ent|Other");
    EXPECT_EQ(sectionsOf(profile), "Sec|Empty");
    // A lookup that finds nothing is a read too and must leave the earlier place usable.
    EXPECT_FALSE(profile.locate("Sec", "Missing").has_value());
    EXPECT_EQ(profile.valueAt(*place), std::optional<std::string_view>("val"));
}

} // namespace
