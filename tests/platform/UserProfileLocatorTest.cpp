/*
 * Checks the lookup of a user's profile, <configuration directory>/<product>/<base name>.ini,
 * where the configuration directory is XDG_CONFIG_HOME or else .config below HOME. Each test lays
 * out files in a scratch directory, points the variables at it and calls the locate() helper,
 * which turns the filled buffer into an optional path. Many tests also place decoy files where a
 * wrong rule would find them, so finding nothing is a real result and not just the effect of an
 * empty directory. The variables must be set before the lookup, and their guards must still be
 * alive during it.
 */
#include "quellon/platform/UserProfileLocator.hpp"

#include "tests/support/ScopedEnvironmentVariable.hpp"
#include "tests/support/ScratchDirectory.hpp"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace {

// The product's name stands in quotes after "?#"; the profile's folder is that name without the
// quotes, "Ambrelo 5.2".
constexpr const char* product = "?#\"Ambrelo 5.2\"";

/// Makes a directory the current one for the span of a test and returns to the earlier one.
class CurrentDirectory {
public:
    // The earlier directory is saved in the initialiser, before the change. If the change throws,
    // the destructor doesn't run and there is nothing to undo.
    explicit CurrentDirectory(const std::filesystem::path& path)
        : saved_(std::filesystem::current_path()) {
        std::filesystem::current_path(path);
    }
    ~CurrentDirectory() { std::filesystem::current_path(saved_); }
    // A copy would change the directory back a second time, at the end of its own life.
    CurrentDirectory(const CurrentDirectory&) = delete;
    CurrentDirectory& operator=(const CurrentDirectory&) = delete;

private:
    std::filesystem::path saved_;
};

/// Each test gets a scratch directory with a home and an XDG configuration directory in it; the
/// variables start unset and are restored afterwards.
class UserProfileLocatorTest : public testing::Test {
protected:
    /// Makes a profile file at path (below the scratch directory) and answers its full path.
    std::string makeProfile(const std::string& path) const {
        const auto full = root() / path;
        // Makes the folders on the way, so a test needs to name only the file.
        std::filesystem::create_directories(full.parent_path());
        std::ofstream(full) << "[User]\n";
        return full.string();
    }

    /// Runs the lookup with a buffer of size bytes filled with 'x'; answers the buffer's text
    /// when it was found, nothing otherwise (and checks that the buffer is then empty).
    static std::optional<std::string> locate(const char* baseName = "vantle",
                                             const char* location = product,
                                             std::uint32_t size = 1024) {
        // The 'x' filling shows that the closing NUL came from the lookup. The size must be at
        // least 1, because a failure reads buffer[0]; size 0 has a test of its own that doesn't
        // use this helper.
        std::vector<char> buffer(size, 'x');
        const bool found = UserProfileLocator::locate(buffer.data(), size, baseName, location);
        if (!found) {
            EXPECT_EQ(buffer[0], '\0') << "a failed lookup leaves the empty text";
            return std::nullopt;
        }
        return std::string(buffer.data());
    }

    [[nodiscard]] std::filesystem::path root() const { return scratch_.path(); }
    [[nodiscard]] std::string home() const { return (root() / "home").string(); }
    [[nodiscard]] std::string xdg() const { return (root() / "xdg").string(); }

    ScratchDirectory scratch_;
    // A test sets its values with further guards of its own. Those are locals and end first, which
    // brings back the unset state; these members then restore what was there before the test.
    ScopedEnvironmentVariable xdgVariable_{"XDG_CONFIG_HOME", std::nullopt};
    ScopedEnvironmentVariable homeVariable_{"HOME", std::nullopt};
};

TEST_F(UserProfileLocatorTest, FindsTheProfileBelowXdgConfigHome) {
    const std::string profile = makeProfile("xdg/Ambrelo 5.2/vantle.ini");
    // The same profile below HOME is the decoy: both exist, and the one below XDG_CONFIG_HOME must
    // win.
    makeProfile("home/.config/Ambrelo 5.2/vantle.ini");
    const ScopedEnvironmentVariable xdgSet("XDG_CONFIG_HOME", xdg());
    const ScopedEnvironmentVariable homeSet("HOME", home());
    EXPECT_EQ(locate(), profile);
}

TEST_F(UserProfileLocatorTest, NormalisesTheDirectoryItIsGiven) {
    const std::string profile = makeProfile("xdg/Ambrelo 5.2/vantle.ini");
    // The extra "//./" must not show in the answer, which is compared as text with the plain path.
    const ScopedEnvironmentVariable xdgSet("XDG_CONFIG_HOME", xdg() + "//./");
    EXPECT_EQ(locate(), profile);
}

TEST_F(UserProfileLocatorTest, FindsTheProfileBelowHomeWhenXdgGivesNoAbsoluteDirectory) {
    const std::string profile = makeProfile("home/.config/Ambrelo 5.2/vantle.ini");
    // With the scratch directory as the current one, a lookup that accepted the value "relative"
    // would find this file.
    makeProfile("relative/Ambrelo 5.2/vantle.ini");
    const ScopedEnvironmentVariable homeSet("HOME", home());
    const CurrentDirectory here(root());
    // Unset, empty and relative are all treated alike: the lookup goes on to HOME.
    for (const std::optional<std::string>& value :
         {std::optional<std::string>(), std::optional<std::string>(""),
          std::optional<std::string>("relative")}) {
        const ScopedEnvironmentVariable xdgSet("XDG_CONFIG_HOME", value);
        EXPECT_EQ(locate(), profile) << value.value_or("(unset)");
    }
}

TEST_F(UserProfileLocatorTest, XdgConfigHomeReplacesHomeEvenWhenTheProfileIsOnlyThere) {
    makeProfile("home/.config/Ambrelo 5.2/vantle.ini");
    // The directory exists but holds no profile. HOME is a substitute for the variable, not a
    // second place to search.
    std::filesystem::create_directories(xdg());
    const ScopedEnvironmentVariable xdgSet("XDG_CONFIG_HOME", xdg());
    const ScopedEnvironmentVariable homeSet("HOME", home());
    EXPECT_EQ(locate(), std::nullopt);
}

TEST_F(UserProfileLocatorTest, FollowsALinkToTheProfile) {
    const std::string target = makeProfile("elsewhere/vantle.ini");
    std::filesystem::create_directories(root() / "xdg/Ambrelo 5.2");
    const auto link = root() / "xdg/Ambrelo 5.2/vantle.ini";
    std::filesystem::create_symlink(target, link);
    const ScopedEnvironmentVariable xdgSet("XDG_CONFIG_HOME", xdg());
    // The answer is the link's own path, not that of the file it leads to.
    EXPECT_EQ(locate(), link.string());
}

// The steps build on each other: each adds something that comes closer to a profile without being
// one, and the lookup is repeated after it.
TEST_F(UserProfileLocatorTest, FindsNothingWhereThereIsNoRegularFile) {
    const ScopedEnvironmentVariable xdgSet("XDG_CONFIG_HOME", xdg());
    EXPECT_EQ(locate(), std::nullopt) << "no directory at all";
    std::filesystem::create_directories(root() / "xdg/Ambrelo 5.2");
    EXPECT_EQ(locate(), std::nullopt) << "the product's directory without the file";
    makeProfile("xdg/Ambrelo 5.1/vantle.ini");
    makeProfile("xdg/Ambrelo 5.2/vantle");
    makeProfile("xdg/Ambrelo 5.2/other.ini");
    EXPECT_EQ(locate(), std::nullopt) << "other versions and names do not count";
    std::filesystem::create_directories(root() / "xdg/Ambrelo 5.2/vantle.ini");
    EXPECT_EQ(locate(), std::nullopt) << "a directory of that name";
    // Uses the base name "x", because vantle.ini has just become a directory.
    std::filesystem::create_symlink(root() / "missing.ini", root() / "xdg/Ambrelo 5.2/x.ini");
    EXPECT_EQ(locate("x"), std::nullopt) << "a dangling link";
}

TEST_F(UserProfileLocatorTest, FindsNothingWithoutEitherVariable) {
    // Reached from the current directory if a missing HOME were taken as empty, or if "." were
    // accepted below.
    makeProfile(".config/Ambrelo 5.2/vantle.ini");
    const CurrentDirectory here(root());
    EXPECT_EQ(locate(), std::nullopt) << "both unset";
    const ScopedEnvironmentVariable homeSet("HOME", ".");
    EXPECT_EQ(locate(), std::nullopt) << "a relative home";
}

// Plain pointers, so that a case can pass nullptr for either name.
struct NameCase {
    const char* baseName;
    const char* location;
    const char* why;
};

// Builds on the fixture, so each case gets its own scratch directory and unset variables.
class UserProfileLocatorNames : public UserProfileLocatorTest,
                                public testing::WithParamInterface<NameCase> {};

TEST_P(UserProfileLocatorNames, RefusesWhatIsNotOneNamedProfile) {
    // Files that an unchecked name would reach.
    makeProfile("vantle.ini");
    // Each decoy answers some of the cases below: the product name "." would lead to this file and
    // ".." to the one above it. The base name "sub/vantle" would reach the file in "sub", an empty
    // one would reach ".ini", and "../Ambrelo/vantle" the neighbouring product's file.
    makeProfile("xdg/vantle.ini");
    makeProfile("xdg/Ambrelo 5.2/vantle.ini");
    makeProfile("xdg/Ambrelo/vantle.ini");
    makeProfile("xdg/Ambrelo 5.2/sub/vantle.ini");
    makeProfile("xdg/Ambrelo 5.2/.ini");
    makeProfile("xdg/Amb\"relo/vantle.ini");
    const ScopedEnvironmentVariable xdgSet("XDG_CONFIG_HOME", xdg());
    EXPECT_EQ(locate(GetParam().baseName, GetParam().location), std::nullopt) << GetParam().why;
}

// The quotes must be two separate characters with nothing after the second, so a lone quote can't
// serve as both the opening and the closing one. The name between them must be a single folder
// name, which rules out "/", "." and "..", and it may hold no further quote.
INSTANTIATE_TEST_SUITE_P(
    Forms, UserProfileLocatorNames,
    testing::Values(NameCase{"vantle", "Ambrelo", "no ?# and no quotes"},
                    NameCase{"vantle", "?#Ambrelo", "no quotes"},
                    NameCase{"vantle", "#\"Ambrelo\"", "no question mark"},
                    NameCase{"vantle", "?#\"Ambrelo", "no closing quote"},
                    NameCase{"vantle", "?#\"Ambrelo\" ", "text after the closing quote"},
                    NameCase{"vantle", " ?#\"Ambrelo\"", "text before the question mark"},
                    NameCase{"vantle", "?#\"\"", "empty product name"},
                    NameCase{"vantle", "?#\"", "a lone quote"},
                    NameCase{"vantle", "?#\"Amb\"relo\"", "quote inside the name"},
                    NameCase{"vantle", "?#\".\"", "the configuration directory itself"},
                    NameCase{"vantle", "?#\"..\"", "the directory above it"},
                    NameCase{"vantle", "?#\"../xdg\"", "a path instead of a name"},
                    NameCase{"vantle", "?#\"Ambrelo 5.2/sub\"", "a subdirectory"},
                    NameCase{"vantle", nullptr, "no location"},
                    NameCase{"", product, "empty base name"},
                    NameCase{nullptr, product, "no base name"},
                    NameCase{"sub/vantle", product, "base name with a slash"},
                    NameCase{"../Ambrelo/vantle", product, "base name leaving the directory"}));

TEST_F(UserProfileLocatorTest, PathMustFitWithItsNul) {
    const std::string profile = makeProfile("xdg/Ambrelo 5.2/vantle.ini");
    const ScopedEnvironmentVariable xdgSet("XDG_CONFIG_HOME", xdg());
    // The length of the path plus 1 for the NUL. One byte less must fail as a whole, and the
    // helper then checks that the buffer holds the empty text rather than a cut path.
    const auto exact = static_cast<std::uint32_t>(profile.size() + 1);
    EXPECT_EQ(locate("vantle", product, exact), profile);
    EXPECT_EQ(locate("vantle", product, exact - 1), std::nullopt);
    EXPECT_EQ(locate("vantle", product, 1), std::nullopt);
}

TEST_F(UserProfileLocatorTest, NoBufferIsRefused) {
    makeProfile("xdg/Ambrelo 5.2/vantle.ini");
    const ScopedEnvironmentVariable xdgSet("XDG_CONFIG_HOME", xdg());
    // Called directly, since the helper has no way to pass a null buffer and reads the first byte
    // after a failure.
    EXPECT_FALSE(UserProfileLocator::locate(nullptr, 1024, "vantle", product));
    char untouched = 'x';
    EXPECT_FALSE(UserProfileLocator::locate(&untouched, 0, "vantle", product));
    // With size 0 even the empty text has no room, so the byte must stay as it was.
    EXPECT_EQ(untouched, 'x');
}

} // namespace
