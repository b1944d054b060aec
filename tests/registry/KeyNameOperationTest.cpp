// Key names of every level-table shape given to the root key and to a section key: what openKey,
// getResolvedName, createKey and deleteKey make of them.
#include "tests/registry/RegistryFixture.hpp"

#include <gtest/gtest.h>

namespace {

// The form that dump gives: each section with its entries in brackets, in profile order, and a
// blank between sections. Unchanged is the fixture's starting content.
constexpr const char* Unchanged = "Sec[Ent=val,Num=5] Other[X=1]";
constexpr const char* WithoutEnt = "Sec[Num=5] Other[X=1]";

// One name and what the four operations make of it. created joins two results with a blank: "key
// New Sec[Ent=val,Num=5,New=] Other[X=1]" means that a key called New came back and that the
// profile then held an empty New entry.
struct NameCase {
    const char* name;
    const char* opened;   ///< openKey
    const char* resolved; ///< getResolvedName
    const char* created;  ///< createKey, then the profile
    const char* deleted;  ///< the profile after deleteKey
};

void PrintTo(const NameCase& c, std::ostream* out) {
    *out << '"' << c.name << '"';
}

/// Runs the four operations, each on a fresh profile, on the key that pick chooses.
void runCase(const NameCase& c, const std::function<XRegistryKeyRef(XRegistryKey&)>& pick) {
    const rtl::OUString name = ou(c.name);
    {
        RegistryFixture fixture;
        // The registry and root references are temporaries that end with this statement. The
        // picked key keeps the registry open for the two checks below, which can share a profile
        // because neither changes it.
        const XRegistryKeyRef key = pick(*fixture.open()->getRootKey());
        EXPECT_EQ(describe(key->openKey(name)), c.opened);
        EXPECT_EQ(utf8(key->getResolvedName(name)), c.resolved);
    }
    {
        RegistryFixture fixture;
        const XSimpleRegistryRef registry = fixture.open();
        const XRegistryKeyRef key = pick(*registry->getRootKey());
        // Kept in a variable so that the creation is finished before dump runs. The operands of +
        // have no fixed order of evaluation, and dump might otherwise show the profile as it was
        // before.
        const std::string made = describe(key->createKey(name));
        EXPECT_EQ(made + " " + dump(*registry->getRootKey()), c.created);
    }
    {
        RegistryFixture fixture;
        const XSimpleRegistryRef registry = fixture.open();
        pick(*registry->getRootKey())->deleteKey(name);
        EXPECT_EQ(dump(*registry->getRootKey()), c.deleted);
    }
}

class RootKeyName : public testing::TestWithParam<NameCase> {};

TEST_P(RootKeyName, ReachesSectionsAndEntries) {
    // The new reference is taken while the caller's temporary still holds the root key, so the key
    // outlives that temporary.
    runCase(GetParam(), [](XRegistryKey& root) { return XRegistryKeyRef(&root); });
}

// Lookup ignores case, but the key keeps the spelling it was asked for: "sEC" opens as "key sEC"
// while the profile still says Sec. A third part is a value that only createKey uses, so
// "Sec/Ent/v" sets Ent to v, yet opens and deletes plain Sec/Ent. An empty value leaves an
// existing entry alone, as "Sec/Ent/" shows, but "Sec/New" creates New with nothing in it. "Nope"
// gives a key without adding a section.
INSTANTIATE_TEST_SUITE_P(
    Table, RootKeyName,
    testing::Values(
        NameCase{"", "none", "", "none Sec[Ent=val,Num=5] Other[X=1]", Unchanged},
        NameCase{"Sec", "key Sec", "Sec", "key Sec Sec[Ent=val,Num=5] Other[X=1]", "Other[X=1]"},
        NameCase{"sEC", "key sEC", "sEC", "key sEC Sec[Ent=val,Num=5] Other[X=1]", "Other[X=1]"},
        NameCase{"Nope", "none", "", "key Nope Sec[Ent=val,Num=5] Other[X=1]", Unchanged},
        NameCase{"/Sec", "none", "", "none Sec[Ent=val,Num=5] Other[X=1]", Unchanged},
        NameCase{"Sec/", "none", "", "none Sec[Ent=val,Num=5] Other[X=1]", Unchanged},
        NameCase{"Sec/Ent", "key Ent", "Sec/Ent", "key Ent Sec[Ent=val,Num=5] Other[X=1]",
                 WithoutEnt},
        NameCase{"SEC/ENT", "key ENT", "SEC/ENT", "key ENT Sec[Ent=val,Num=5] Other[X=1]",
                 WithoutEnt},
        NameCase{"Sec/Ent/v", "key Ent", "Sec/Ent", "key Ent Sec[Ent=v,Num=5] Other[X=1]",
                 WithoutEnt},
        NameCase{"Sec/Ent/", "key Ent", "Sec/Ent", "key Ent Sec[Ent=val,Num=5] Other[X=1]",
                 WithoutEnt},
        NameCase{"Sec/New", "none", "", "key New Sec[Ent=val,Num=5,New=] Other[X=1]", Unchanged},
        NameCase{"Sec/New/a/b", "none", "", "key New Sec[Ent=val,Num=5,New=a/b] Other[X=1]",
                 Unchanged},
        NameCase{"New/E/v", "none", "", "key E Sec[Ent=val,Num=5] Other[X=1] New[E=v]", Unchanged},
        NameCase{"/Sec/Ent", "none", "", "none Sec[Ent=val,Num=5] Other[X=1]", Unchanged},
        // Values and names that a profile line cannot hold are refused and change nothing.
        NameCase{"Sec/Ent/two\nlines", "key Ent", "Sec/Ent", "none Sec[Ent=val,Num=5] Other[X=1]",
                 WithoutEnt},
        NameCase{"Sec/New/two\nlines", "none", "", "none Sec[Ent=val,Num=5] Other[X=1]", Unchanged},
        NameCase{"Sec/Bad=name", "none", "", "none Sec[Ent=val,Num=5] Other[X=1]", Unchanged}));

class SectionKeyName : public testing::TestWithParam<NameCase> {};

TEST_P(SectionKeyName, ReachesEntries) {
    runCase(GetParam(), [](XRegistryKey& root) { return root.openKey(u"Sec"); });
}

// Names are relative to Sec here, so the first part is the entry and the rest is its value:
// "Ent/a/b" sets Ent to a/b. getResolvedName puts the section in front and drops the value, giving
// "Sec/Ent". A leading '/' leaves the entry name empty, and all four operations then come to
// nothing.
INSTANTIATE_TEST_SUITE_P(
    Table, SectionKeyName,
    testing::Values(
        NameCase{"", "none", "", "none Sec[Ent=val,Num=5] Other[X=1]", Unchanged},
        NameCase{"Ent", "key Ent", "Sec/Ent", "key Ent Sec[Ent=val,Num=5] Other[X=1]", WithoutEnt},
        NameCase{"eNT", "key eNT", "Sec/eNT", "key eNT Sec[Ent=val,Num=5] Other[X=1]", WithoutEnt},
        NameCase{"Ent/v", "key Ent", "Sec/Ent", "key Ent Sec[Ent=v,Num=5] Other[X=1]", WithoutEnt},
        NameCase{"Ent/a/b", "key Ent", "Sec/Ent", "key Ent Sec[Ent=a/b,Num=5] Other[X=1]",
                 WithoutEnt},
        NameCase{"Ent/", "key Ent", "Sec/Ent", "key Ent Sec[Ent=val,Num=5] Other[X=1]", WithoutEnt},
        NameCase{"/Ent", "none", "", "none Sec[Ent=val,Num=5] Other[X=1]", Unchanged},
        NameCase{"New", "none", "", "key New Sec[Ent=val,Num=5,New=] Other[X=1]", Unchanged},
        NameCase{"New/a/b/c", "none", "", "key New Sec[Ent=val,Num=5,New=a/b/c] Other[X=1]",
                 Unchanged},
        NameCase{"Ent/two\nlines", "key Ent", "Sec/Ent", "none Sec[Ent=val,Num=5] Other[X=1]",
                 WithoutEnt},
        // An entry name may hold brackets after its first character, not at its start.
        NameCase{"Name[de]", "none", "", "key Name[de] Sec[Ent=val,Num=5,Name[de]=] Other[X=1]",
                 Unchanged},
        NameCase{"[Bad", "none", "", "none Sec[Ent=val,Num=5] Other[X=1]", Unchanged}));

TEST(SectionKeyNew, ComesIntoTheProfileWithItsFirstEntry) {
    RegistryFixture fixture;
    const XSimpleRegistryRef registry = fixture.open();
    const XRegistryKeyRef root = registry->getRootKey();
    const XRegistryKeyRef fresh = root->createKey(u"Fresh");
    ASSERT_TRUE(fresh.is());
    EXPECT_TRUE(fresh->isValid());
    EXPECT_EQ(join(fresh->getKeyNames()), "");
    EXPECT_EQ(join(root->getKeyNames()), "Sec,Other");
    // The new section has no entry yet, so it cannot be opened by name even while a valid key for
    // it exists.
    EXPECT_FALSE(root->openKey(u"Fresh").is());

    EXPECT_EQ(describe(fresh->createKey(u"E")), "key E");
    EXPECT_EQ(join(fresh->getKeyNames()), "E");
    // The first entry brings the section into the profile, after the ones already there.
    EXPECT_EQ(join(root->getKeyNames()), "Sec,Other,Fresh");
}

TEST(RootKeyLists, EmptyProfileListsNothing) {
    RegistryFixture fixture("");
    // The registry reference is a temporary, so the root key alone keeps the registry alive for
    // the two checks.
    const XRegistryKeyRef root = fixture.open()->getRootKey();
    EXPECT_EQ(root->openKeys().getLen(), 0U);
    EXPECT_EQ(root->getKeyNames().getLen(), 0U);
}

TEST(RootKeyDelete, RemovesEveryEntryOfTheSection) {
    RegistryFixture fixture("[A]\nx=1\ny=2\nz=3\n[B]\nx=4\n");
    const XSimpleRegistryRef registry = fixture.open();
    const XRegistryKeyRef root = registry->getRootKey();
    // The lower-case name reaches section A. This key is taken before the deletion to show that it
    // stays usable afterwards and lists nothing, while the x of section B is untouched.
    const XRegistryKeyRef section = root->openKey(u"a");
    root->deleteKey(u"a");
    EXPECT_EQ(join(section->getKeyNames()), "");
    EXPECT_EQ(dump(*root), "B[x=4]");
}

} // namespace
