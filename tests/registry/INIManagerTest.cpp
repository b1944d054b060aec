// The simple registry's states, its four failures and what its keys see across them.
#include "tests/registry/RegistryFixture.hpp"

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

/// The registry's observable state: "valid|closed ro|rw <url>".
std::string state(XSimpleRegistry& registry) {
    // The blank after ro belongs to the middle literal, so a closed registry, whose URL is empty,
    // reads "closed ro " with a blank at the end. Expected strings have to keep that blank.
    return std::string(registry.isValid() ? "open" : "closed") +
           (registry.isReadOnly() ? " ro " : " rw ") + utf8(registry.getURL());
}

// None of these calls needs an open file. close, destroy and mergeKey must return without
// throwing, and the state is compared again afterwards to show that they changed nothing.
TEST(INIManagerStates, NewRegistryIsClosedAndHarmless) {
    const XSimpleRegistryRef registry = RegistryFixture::makeRegistry();
    EXPECT_EQ(state(*registry), "closed ro ");
    EXPECT_FALSE(registry->getRootKey().is());
    registry->close();
    registry->destroy();
    registry->mergeKey(u"a", u"b");
    EXPECT_EQ(state(*registry), "closed ro ");
}

// One row of the open table. url is a function because the fixture's directory is known only once
// a running test has built its fixture, after the rows themselves were made.
struct OpenCase {
    const char* why;
    std::function<std::string(const RegistryFixture&)> url; ///< the path passed to open
    bool readOnly;
    bool create;
    const char* expected; ///< state afterwards, "<profile>" standing for the fixture's path
};

// GoogleTest finds this by argument-dependent lookup and prints the reason of a failing row
// instead of the raw bytes of the struct.
void PrintTo(const OpenCase& c, std::ostream* out) {
    *out << c.why;
}

class INIManagerOpen : public testing::TestWithParam<OpenCase> {};

TEST_P(INIManagerOpen, EndsInTheExpectedState) {
    const OpenCase& c = GetParam();
    RegistryFixture fixture;
    const XSimpleRegistryRef registry = RegistryFixture::makeRegistry();
    // The word "opened" is reached only if open returns normally. A refused open yields the name
    // of the failure instead, which then starts the compared string, as in "InvalidRegistry closed
    // ro ".
    const std::string result = outcome([&] {
        registry->open(ou(c.url(fixture)), c.readOnly, c.create);
        return std::string("opened");
    });
    std::string expected = c.expected;
    // Rows for refused opens hold no placeholder, so find gives npos and they stay as written.
    // Otherwise the 5 characters of "<dir>" give way to the directory: with /tmp/t, "opened open
    // rw <dir>/test.ini" becomes "opened open rw /tmp/t/test.ini".
    const auto at = expected.find("<dir>");
    if (at != std::string::npos) {
        expected.replace(at, 5, fixture.directory().string());
    }
    EXPECT_EQ(result + " " + state(*registry), expected);
}

// The relative and the dotted path must report the same URL as the plain one, so getURL gives a
// resolved path, not the string passed in. The create flag makes a missing file but not a missing
// directory. The NUL row builds its byte with an explicit length, since a C string would end
// there. The part before that byte names an existing file, so a path cut at the NUL would open and
// fail the row.
INSTANTIATE_TEST_SUITE_P(
    Table, INIManagerOpen,
    testing::Values(
        OpenCase{"existing file", [](auto& f) { return f.profile().string(); }, false, false,
                 "opened open rw <dir>/test.ini"},
        OpenCase{"read-only", [](auto& f) { return f.profile().string(); }, true, false,
                 "opened open ro <dir>/test.ini"},
        OpenCase{"relative path",
                 [](auto& f) { return fs::relative(f.profile(), fs::current_path()).string(); },
                 false, false, "opened open rw <dir>/test.ini"},
        OpenCase{"dots and doubled delimiters",
                 [](auto& f) { return f.directory().string() + "//./x/../test.ini"; }, false, false,
                 "opened open rw <dir>/test.ini"},
        OpenCase{"missing file without create",
                 [](auto& f) { return (f.directory() / "new.ini").string(); }, false, false,
                 "InvalidRegistry closed ro "},
        OpenCase{"missing file with create",
                 [](auto& f) { return (f.directory() / "new.ini").string(); }, false, true,
                 "opened open rw <dir>/new.ini"},
        OpenCase{"missing directory with create",
                 [](auto& f) { return (f.directory() / "no/new.ini").string(); }, false, true,
                 "InvalidRegistry closed ro "},
        OpenCase{"empty path", [](auto&) { return std::string(); }, false, true,
                 "InvalidRegistry closed ro "},
        OpenCase{"path with a NUL byte",
                 [](auto& f) { return f.profile().string() + std::string(1, '\0') + "x"; }, false,
                 true, "InvalidRegistry closed ro "}));

// A plain TEST can share its suite name with the parameterized class because the rows of the
// latter run as Table/INIManagerOpen. The file must exist before anything is written or flushed.
TEST(INIManagerOpen, CreateMakesTheFileAtOnce) {
    RegistryFixture fixture;
    const fs::path fresh = fixture.directory() / "new.ini";
    const XSimpleRegistryRef registry = RegistryFixture::openAt(fresh, false, true);
    EXPECT_TRUE(fs::exists(fresh));
    EXPECT_EQ(join(registry->getRootKey()->getKeyNames()), "");
}

TEST(INIManagerOpen, ReadOnlyStaysReadOnlyAfterClose) {
    RegistryFixture fixture;
    const XSimpleRegistryRef registry = fixture.open(true);
    registry->close();
    EXPECT_EQ(state(*registry), "closed ro ");
}

/// Failures of open while another file is open: that file is closed, with its changes saved, and
/// keys made from it no longer read it.
class INIManagerFailedReopen : public testing::TestWithParam<const char*> {};

TEST_P(INIManagerFailedReopen, ClosesTheFileThatWasOpen) {
    RegistryFixture fixture;
    const XSimpleRegistryRef registry = fixture.open();
    const XRegistryKeyRef entry = registry->getRootKey()->openKey(u"Sec/Ent");
    entry->setStringValue(u"changed");
    // Joining the directory with an empty name would give the directory itself with a trailing
    // slash, so the empty case is passed on as an empty path.
    const std::string url =
        std::string(GetParam()).empty() ? "" : (fixture.directory() / GetParam()).string();
    EXPECT_THROW(registry->open(ou(url), false, false), InvalidRegistryException);
    EXPECT_EQ(state(*registry), "closed ro ");
    // The key was never closed, so it stays valid. With no file open its entry cannot be found,
    // and the type query answers NOT_DEFINED instead of throwing.
    EXPECT_TRUE(entry->isValid());
    EXPECT_EQ(entry->getValueType(), RegistryValueType::NOT_DEFINED);
    // Nothing here calls flush or close, so the changed value can only have reached the disk
    // through the failed open.
    EXPECT_NE(RegistryFixture::read(fixture.profile()).find("Ent=changed"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Paths, INIManagerFailedReopen, testing::Values("missing.ini", ""));

TEST(INIManagerReopen, KeysFollowTheRegistryToTheNewFile) {
    RegistryFixture fixture;
    const fs::path second = fixture.directory() / "second.ini";
    // Sec/Ent is in both files but Sec/Num only in the first, which tells a key that finds its
    // name again from one that no longer does.
    RegistryFixture::write(second, "[Sec]\nEnt=second\n[Third]\nY=2\n");
    const XSimpleRegistryRef registry = fixture.open();
    const XRegistryKeyRef root = registry->getRootKey();
    const XRegistryKeyRef entry = root->openKey(u"Sec/Ent");
    const XRegistryKeyRef number = root->openKey(u"Sec/Num");

    registry->open(ou(second.string()), false, false);

    EXPECT_EQ(utf8(registry->getURL()), second.string());
    EXPECT_EQ(utf8(entry->getStringValue()), "second");
    EXPECT_EQ(number->getValueType(), RegistryValueType::NOT_DEFINED);
    EXPECT_EQ(join(root->getKeyNames()), "Sec,Third");
}

TEST(INIManagerClose, KeysStayValidButFindAndChangeNothing) {
    RegistryFixture fixture;
    const XSimpleRegistryRef registry = fixture.open();
    const XRegistryKeyRef root = registry->getRootKey();
    const XRegistryKeyRef section = root->openKey(u"Sec");
    const XRegistryKeyRef entry = root->openKey(u"Sec/Ent");
    registry->close();

    EXPECT_EQ(state(*registry), "closed ro ");
    EXPECT_FALSE(registry->getRootKey().is());
    for (const auto& key : {root, section, entry}) {
        EXPECT_TRUE(key->isValid());
        EXPECT_TRUE(key->isReadOnly());
    }
    EXPECT_EQ(join(root->getKeyNames()), "");
    EXPECT_EQ(join(section->openKeys()), "");
    EXPECT_FALSE(root->openKey(u"Sec").is());
    EXPECT_FALSE(root->createKey(u"Sec/New").is());
    entry->setStringValue(u"ignored");
    section->deleteKey(u"Num");
    // Reading a missing entry throws, while the write and the deletion just before it are silently
    // ignored.
    EXPECT_THROW(static_cast<void>(entry->getStringValue()), InvalidValueException);
    EXPECT_EQ(RegistryFixture::read(fixture.profile()), RegistryFixture::Sample);
}

TEST(INIManagerRootKey, EveryCallMakesANewKey) {
    RegistryFixture fixture;
    const XSimpleRegistryRef registry = fixture.open();
    const XRegistryKeyRef first = registry->getRootKey();
    const XRegistryKeyRef second = registry->getRootKey();
    EXPECT_NE(first.get(), second.get());
    // Closing one key must not touch the other, although both stand for the same root.
    first->closeKey();
    EXPECT_TRUE(second->isValid());
}

TEST(INIManagerDestroy, DeletesTheFileAndCloses) {
    RegistryFixture fixture;
    const XSimpleRegistryRef registry = fixture.open();
    registry->destroy();
    EXPECT_FALSE(fs::exists(fixture.profile()));
    EXPECT_EQ(state(*registry), "closed ro ");
    // A second destroy finds the registry closed and must return without throwing.
    registry->destroy();
}

TEST(INIManagerDestroy, FailedDeletionRaisesAndStillCloses) {
    RegistryFixture fixture;
    // The registry has to be opened while the profile is still a file; only then is the path
    // swapped for a directory.
    const XSimpleRegistryRef registry = fixture.open(true);
    // A directory in the file's place cannot be deleted as a file, whoever runs the test.
    fs::remove(fixture.profile());
    fs::create_directory(fixture.profile());
    // Content keeps the directory from being removed, since calls such as the C library's remove
    // can delete an empty directory on some platforms.
    RegistryFixture::write(fixture.profile() / "inside", "x");

    EXPECT_EQ(outcome([&] {
                  registry->destroy();
                  return std::string("destroyed");
              }),
              "InvalidRegistry");
    EXPECT_EQ(state(*registry), "closed ro ");
    EXPECT_TRUE(fs::is_directory(fixture.profile()));
}

} // namespace
