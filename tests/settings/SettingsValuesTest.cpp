// Typed values through an open profile: defaults for missing and malformed entries and the
// reasons tryGet gives, the canonical texts set writes and their round trip through the file,
// bytes that are no UTF-8, keys whose names hold '/', listing, variables, and the writes the
// profile refuses.
#include "tests/settings/SettingsFixture.hpp"

#include <cerrno>
#include <cstdint>
#include <limits>
#include <vector>

using quellon::Key;
using quellon::LookupFailure;
using quellon::Settings;

namespace {

// The read-only test compares the file with this text byte for byte, so the comment line and the
// blanks around 36 count there. The name a/b itself holds the '/' that separates section from
// entry in a key.
const std::string sample = "; kept as it is\n"
                           "[User]\n"
                           "Name=Ada\n"
                           "Age= 36 \n"
                           "Huge=99999999999\n"
                           "Flag=Yes\n"
                           "Ratio=0.75\n"
                           "Fraction=1.25\n"
                           "Blank=\n"
                           "Word=many\n"
                           "[Paths]\n"
                           "Work=$(user)/work\n"
                           "a/b=slash\n";

} // namespace

class SettingsValues : public SettingsFixture {};

TEST_F(SettingsValues, GetAnswersTheFallbackForMissingAndMalformedEntries) {
    const Settings settings = openWith(sample);
    EXPECT_EQ(settings.get("User/Name", "nobody"), "Ada");
    EXPECT_EQ(settings.get("user/NAME", "nobody"), "Ada"); // names match without letter case
    EXPECT_EQ(settings.get("User/Missing", "nobody"), "nobody");
    EXPECT_EQ(settings.get("User/Age", 0), 36);
    // 99999999999 is above 2147483647, the largest 32-bit int, so the int fallback answers; the
    // same text fits std::int64_t on the next line.
    EXPECT_EQ(settings.get("User/Huge", -1), -1);
    EXPECT_EQ(settings.get("User/Huge", std::int64_t{-1}), 99999999999);
    EXPECT_EQ(settings.get("User/Word", 5), 5);
    EXPECT_EQ(settings.get("User/Blank", 5), 5);
    EXPECT_TRUE(settings.get("User/Flag", false));
    EXPECT_DOUBLE_EQ(settings.get("User/Ratio", 1.0), 0.75);
    // The fallback's type decides: 1.25 is no int, so the int fallback answers.
    EXPECT_EQ(settings.get("User/Fraction", 1), 1);
    EXPECT_EQ(settings.tryGet<int>("User/Fraction").failure(), LookupFailure::invalid);
    EXPECT_DOUBLE_EQ(settings.get("User/Fraction", 1.0), 1.25);
    // An empty value exists as a string, whereas the same entry read as int above counted as
    // malformed. Without a fallback, a missing entry gives an empty optional.
    EXPECT_EQ(settings.get<std::string>("User/Blank"), std::string());
    EXPECT_EQ(settings.get<int>("User/Missing"), std::nullopt);
}

TEST_F(SettingsValues, TryGetSaysWhyThereIsNoValue) {
    const Settings settings = openWith(sample);
    struct Reason {
        const char* key;
        LookupFailure failure;
    };
    // A missing section gives the same reason as a missing entry. Word and Blank are no numbers,
    // hence invalid, whereas Huge is a number too large for int, hence outOfRange; none marks the
    // successful read.
    for (const Reason& r :
         {Reason{"User/Age", LookupFailure::none}, Reason{"User/Missing", LookupFailure::missing},
          Reason{"Nowhere/Age", LookupFailure::missing},
          Reason{"User/Word", LookupFailure::invalid}, Reason{"User/Blank", LookupFailure::invalid},
          Reason{"User/Huge", LookupFailure::outOfRange}}) {
        EXPECT_EQ(settings.tryGet<int>(r.key).failure(), r.failure) << r.key;
    }
    EXPECT_EQ(settings.tryGet<int>("User/Age").value(), 36);
}

TEST_F(SettingsValues, SetWritesCanonicalTextsThatReadBackEqual) {
    const std::filesystem::path file = writeProfile("[Old]\nkept=1\n");
    {
        Settings settings = Settings::open(file);
        settings.set("T/Bool", true);
        settings.set("T/Int", -42);
        settings.set("T/Max", std::numeric_limits<std::uint64_t>::max());
        settings.set("T/Double", 0.1);
        // In the file ';' separates the elements and a backslash escapes: a;b becomes a\;b, the
        // empty element is nothing between two separators, and the single backslash after c is
        // doubled.
        settings.set("T/List", std::vector<std::string>{"a;b", "", "c\\"});
        settings.set("T/Path", std::filesystem::path("/srv/data dir"));
        // Blanks around a plain value are dropped on reading, as with Age in the sample, so this
        // text is written in quotes to keep its two spaces on each side.
        settings.set("T/Text", "  padded  ");
        ASSERT_TRUE(settings.flush());
    }
    // Comparing the whole file also shows that the existing section stays first and unchanged and
    // that the new entries follow in the order of the set() calls.
    EXPECT_EQ(readFile(file), "[Old]\nkept=1\n"
                              "[T]\nBool=true\nInt=-42\nMax=18446744073709551615\nDouble=0.1\n"
                              "List=a\\;b;;c\\\\\nPath=/srv/data dir\nText=\"  padded  \"\n");
    const Settings again = Settings::open(file);
    EXPECT_EQ(again.get<bool>("T/Bool"), true);
    EXPECT_EQ(again.get<int>("T/Int"), -42);
    EXPECT_EQ(again.get<std::uint64_t>("T/Max"), std::numeric_limits<std::uint64_t>::max());
    EXPECT_EQ(again.get<double>("T/Double"), 0.1);
    EXPECT_EQ(again.get<std::vector<std::string>>("T/List"),
              (std::vector<std::string>{"a;b", "", "c\\"}));
    EXPECT_EQ(again.get<std::filesystem::path>("T/Path"), std::filesystem::path("/srv/data dir"));
    EXPECT_EQ(again.get<std::string>("T/Text"), "  padded  ");
}

TEST_F(SettingsValues, BytesThatAreNoUtf8SurviveAWriteAndARead) {
    // \x80 is a continuation byte with no lead, \xff occurs nowhere in UTF-8, and \xe9 and \xc3
    // announce longer sequences that the blank and the '(' break off.
    const std::string bytes = "caf\xe9 \x80\xff\xc3(";
    const std::filesystem::path file = writeProfile("[Legacy]\nName=" + bytes + "\n");
    {
        Settings settings = Settings::open(file);
        EXPECT_EQ(settings.get<std::string>("Legacy/Name"), bytes);
        settings.set("Legacy/Copy", bytes);
        // No flush() follows: the save happens when settings is destroyed at the end of the block,
        // before the file is opened again.
        settings.set("Legacy/List", std::vector<std::string>{bytes, "\xfe"});
    }
    const Settings again = Settings::open(file);
    EXPECT_EQ(again.get<std::string>("Legacy/Copy"), bytes);
    EXPECT_EQ(again.get<std::vector<std::string>>("Legacy/List"),
              (std::vector<std::string>{bytes, "\xfe"}));
    EXPECT_NE(readFile(file).find("Copy=" + bytes + "\n"), std::string::npos);
}

TEST_F(SettingsValues, NamesThatHoldASlashAreReachedAsPairs) {
    Settings settings = openWith(sample);
    EXPECT_EQ(settings.get(Key("Paths", "a/b"), "none"), "slash");
    EXPECT_EQ(settings.get("Paths/a/b", "none"), "slash"); // split at the first '/'
    // Matches the existing a/b without letter case, so it changes that entry instead of creating
    // one, which is refused further down for a name with '/'.
    settings.set(Key("Paths", "A/B"), "changed");
    EXPECT_EQ(settings.get(Key("Paths", "a/b"), "none"), "changed");
    EXPECT_EQ(settings.get("Paths/a", "none"), "none") << "no entry 'a' may have been made";
    try {
        settings.set(Key("Paths", "new/entry"), "x");
        FAIL() << "a new entry whose name holds '/' was accepted";
    } catch (const quellon::Error& error) {
        EXPECT_EQ(error.code(), std::errc::operation_not_supported);
    }
}

TEST_F(SettingsValues, KeysWithoutSectionOrEntryAreRefused) {
    // No separator, an empty section, an empty entry, and nothing at all: each must throw while
    // the Key is built, before any profile is involved.
    for (const char* text : {"NoSlash", "/Entry", "Section/", ""}) {
        try {
            const Key key(text);
            FAIL() << "'" << text << "' made a key";
        } catch (const quellon::Error& error) {
            EXPECT_EQ(error.code(), std::errc::invalid_argument) << text;
        }
    }
}

TEST_F(SettingsValues, SectionsAndEntriesListNamesAndValuesInFileOrder) {
    // B before A and z before y make a sorted listing fail the test.
    const Settings settings = openWith("[B]\nz=1\ny=\" two \"\n[A]\nx=3\n[Empty]\n");
    EXPECT_EQ(settings.sections(), (std::vector<std::string>{"B", "A", "Empty"}));
    std::vector<std::pair<std::string, std::string>> listed;
    for (const quellon::Entry& entry : settings.entries("b")) {
        listed.emplace_back(entry.name, entry.value);
    }
    EXPECT_EQ(listed,
              (std::vector<std::pair<std::string, std::string>>{{"z", "1"}, {"y", " two "}}));
    // An existing section without entries and an unknown one look alike here; sections() tells
    // them apart, as it listed Empty above.
    EXPECT_TRUE(settings.entries("Empty").empty());
    EXPECT_TRUE(settings.entries("Missing").empty());
}

TEST_F(SettingsValues, PathsAndResolveReplaceVariables) {
    const Settings settings = openWith(sample);
    const std::filesystem::path folder = scratch.path();
    EXPECT_EQ(settings.resolvedPath("Paths/Work"), folder / "work");
    // Reading as a path replaces $(user), as resolvedPath() does, whereas reading the same entry
    // as a string returns the raw text.
    EXPECT_EQ(settings.get<std::filesystem::path>("Paths/Work"), folder / "work");
    EXPECT_EQ(settings.get<std::string>("Paths/Work"), "$(user)/work");
    EXPECT_EQ(settings.resolvedPath("Paths/Missing"), std::nullopt);
    EXPECT_EQ(settings.resolve("at $(user)!"), "at " + folder.string() + "!");
}

TEST_F(SettingsValues, RefusedWritesRaiseWithTheCause) {
    Settings settings = openWith(sample);
    struct Refused {
        const char* what;
        Key key;
        std::string value;
        const char* cause;
    };
    using namespace std::string_literals;
    // The s suffix makes a\0b a std::string of three bytes; a plain literal would end at the NUL
    // and hide it from the check. The keys are built outside the try block, so the bad names have
    // to pass Key and be refused by set().
    for (const Refused& r :
         {Refused{"line break in a value", Key("User/Name"), "a\nb", "cannot hold a line break"},
          Refused{"NUL in a value", Key("User/Name"), "a\0b"s, "cannot hold a NUL byte"},
          Refused{"'=' in a name", Key("User", "a=b"), "x", "holds '='"},
          Refused{"section name with ']'", Key("Us]er", "x"), "x", "holds ']'"}}) {
        try {
            settings.set(r.key, r.value);
            // Not fatal, so the remaining rows still run.
            ADD_FAILURE() << r.what << " was accepted";
        } catch (const quellon::Error& error) {
            EXPECT_EQ(error.code(), std::errc::invalid_argument) << r.what;
            const std::string message = error.what();
            EXPECT_NE(message.find("cannot set"), std::string::npos) << message;
            EXPECT_NE(message.find(r.cause), std::string::npos) << message;
        }
    }
    // Two of the rows aimed at User/Name, and neither may have changed it.
    EXPECT_EQ(settings.get("User/Name", ""), "Ada");
}

TEST_F(SettingsValues, ReadOnlyProfilesRefuseEveryWriteAndStayUnchanged) {
    const std::filesystem::path file = writeProfile(sample);
    {
        Settings settings = Settings::open(file, quellon::Options().readOnly(true));
        EXPECT_TRUE(settings.readOnly());
        try {
            settings.set("User/Name", "Grace");
            FAIL() << "a read-only profile took a write";
        } catch (const quellon::Error& error) {
            EXPECT_EQ(error.code(), std::errc::bad_file_descriptor);
            EXPECT_NE(std::string(error.what()).find("opened read-only"), std::string::npos);
        }
        // The refused write left nothing to save, and that counts as success.
        EXPECT_TRUE(settings.flush());
    }
    // Read after the block, so a save at destruction would show here too.
    EXPECT_EQ(readFile(file), sample);
}
