// The causes that Settings names when a profile does not open, each made by a small fixture:
// no such file or folder, no permission, a folder in the way, not a regular file, too large;
// a save held up by another holder of the lock; the user's profile; a component that cannot be
// loaded; and no error text or report that shows the mail password.
#include "tests/settings/SettingsFixture.hpp"
#include "tests/support/ChildProcess.hpp"
#include "tests/support/ScopedEnvironmentVariable.hpp"

#include <cerrno>
#include <fcntl.h>
#include <functional>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using quellon::Options;
using quellon::Settings;

namespace {

/// What Settings::open raised: its code, message and file; code 0 when it opened.
struct Raised {
    int code = 0;
    std::string message;
    std::string file;
};

Raised openRaises(const std::filesystem::path& path, const Options& options) {
    try {
        const Settings settings = Settings::open(path, options);
    } catch (const quellon::Error& error) {
        return Raised{error.code().value(), error.what(), error.file().string()};
    }
    return {};
}

/// openRaises run by a child process as the unprivileged user 65534, for causes that root
/// would not meet; the message comes back through the child's standard output.
Raised openRaisesAsNobody(const std::filesystem::path& path) {
    ChildProcess child(
        [&] {
            Raised raised{-1, "cannot become user 65534", {}};
            if (setgid(65534) == 0 && setuid(65534) == 0) {
                raised = openRaises(path, {});
            }
            const std::string report = std::to_string(raised.code) + "\n" + raised.message;
            static_cast<void>(write(1, report.data(), report.size()));
            return 0;
        },
        ChildProcess::Streams::Piped);
    if (!child.started()) {
        return Raised{-1, "no child process", {}};
    }
    child.closeInput();
    const std::string report = child.readAll();
    static_cast<void>(child.wait());
    const std::size_t newline = report.find('\n');
    if (newline == std::string::npos) {
        return Raised{-1, "the child reported nothing", {}};
    }
    return Raised{std::stoi(report.substr(0, newline)), report.substr(newline + 1), path.string()};
}

/// One cause of a failed open: the fixture that makes it and what Settings must say.
struct OpenCase {
    const char* name;
    std::function<std::filesystem::path(const std::filesystem::path& scratch)> make;
    Options options;
    int code;
    std::function<std::string(const std::filesystem::path& profile)> words;
};

void PrintTo(const OpenCase& c, std::ostream* os) {
    *os << c.name;
}

std::filesystem::path plainFile(const std::filesystem::path& path) {
    std::ofstream(path, std::ios::binary) << "[A]\nb=c\n";
    return path;
}

const std::vector<OpenCase> openCases = {
    {"no_such_file",
     [](const auto& s) { return s / "missing.ini"; },
     {},
     ENOENT,
     [](const auto&) { return std::string("no such file"); }},
    {"no_such_folder_to_create_in", [](const auto& s) { return s / "no" / "p.ini"; },
     quellon::Options().create(true), ENOENT,
     [](const auto& p) { return "no such directory " + p.parent_path().string(); }},
    {"a_file_where_the_folder_should_be",
     [](const auto& s) { return plainFile(s / "file") / "p.ini"; }, quellon::Options().create(true),
     ENOTDIR, [](const auto&) { return std::string("Not a directory"); }},
    {"a_directory_in_the_way",
     [](const auto& s) {
         std::filesystem::create_directory(s / "folder.ini");
         return s / "folder.ini";
     },
     {},
     EISDIR,
     [](const auto&) { return std::string("it is a directory"); }},
    {"not_a_regular_file",
     [](const auto& s) {
         mkfifo((s / "fifo.ini").c_str(), 0600);
         return s / "fifo.ini";
     },
     {},
     EINVAL,
     [](const auto&) { return std::string("it is not a regular file"); }},
};

} // namespace

class SettingsOpenFailure : public SettingsFixture, public testing::WithParamInterface<OpenCase> {};

TEST_P(SettingsOpenFailure, NamesTheFileAndTheCause) {
    const OpenCase& c = GetParam();
    const std::filesystem::path profile = c.make(scratch.path());
    const Raised raised = openRaises(profile, c.options);
    EXPECT_EQ(raised.code, c.code) << raised.message;
    EXPECT_EQ(raised.message, "cannot open " + profile.string() + ": " + c.words(profile));
    EXPECT_EQ(raised.file, profile.string());
}

INSTANTIATE_TEST_SUITE_P(Causes, SettingsOpenFailure, testing::ValuesIn(openCases),
                         [](const auto& info) { return std::string(info.param.name); });

class SettingsFailure : public SettingsFixture {};

TEST_F(SettingsFailure, NoPermissionIsNamed) {
    const std::filesystem::path profile = plainFile(scratch.path() / "closed.ini");
    ASSERT_EQ(chmod(profile.c_str(), 0600), 0);
    Raised raised;
    if (geteuid() == 0) {
        // Root may open anything; an unprivileged user meets the closed file.
        ASSERT_EQ(chmod(scratch.path().c_str(), 0755), 0);
        raised = openRaisesAsNobody(profile);
    } else {
        ASSERT_EQ(chmod(profile.c_str(), 0), 0);
        raised = openRaises(profile, {});
    }
    EXPECT_EQ(raised.code, EACCES) << raised.message;
    EXPECT_EQ(raised.message, "cannot open " + profile.string() + ": Permission denied");
}

TEST_F(SettingsFailure, AFileTooLargeIsNamed) {
    const std::filesystem::path profile = scratch.path() / "huge.ini";
    const int descriptor = ::open(profile.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(descriptor, 0);
    const bool sparse = ftruncate(descriptor, off_t{1} << 32) == 0; // 4 GiB, no blocks
    ::close(descriptor);
    if (!sparse) {
        GTEST_SKIP() << "the file system cannot hold a sparse 4 GiB file";
    }
    const Raised raised = openRaises(profile, {});
    EXPECT_EQ(raised.code, EFBIG);
    EXPECT_EQ(raised.message, "cannot open " + profile.string() + ": too large");
}

TEST_F(SettingsFailure, ASaveHeldUpByTheLockSaysLockedAndSucceedsLater) {
    const std::filesystem::path profile = plainFile(scratch.path() / "p.ini");
    const std::filesystem::path lockFile = scratch.path() / ".p.ini.lock";
    // flock locks belong to an open file: a second open of the lock file is another holder,
    // even in this process. The component waits 5 seconds for it, then gives up.
    const int holder = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(flock(holder, LOCK_EX), 0);
    std::vector<std::string> reported;
    {
        Settings settings = Settings::open(profile);
        settings.setFailureHandler(
            [&](const quellon::Error& error) { reported.push_back(error.what()); });
        settings.set("A/b", "new");
        const quellon::FlushResult locked = settings.flush();
        EXPECT_FALSE(locked.saved());
        EXPECT_EQ(locked.code(), std::errc::operation_would_block);
        EXPECT_EQ(locked.message().rfind(
                      "cannot write " + profile.string() + ": locked by another process", 0),
                  0u)
            << locked.message();
        EXPECT_EQ(readFile(profile), "[A]\nb=c\n");
        ASSERT_EQ(flock(holder, LOCK_UN), 0);
    }
    ::close(holder);
    EXPECT_TRUE(reported.empty()) << reported.front();
    EXPECT_EQ(readFile(profile), "[A]\nb=new\n");
}

TEST_F(SettingsFailure, TheUsersProfileIsFoundOrNamed) {
    const ScopedEnvironmentVariable configHome("XDG_CONFIG_HOME", scratch.path().string());
    const std::filesystem::path profile = scratch.path() / "Ambrelo 5.2" / "vantle.ini";
    try {
        const Settings settings = Settings::user();
        FAIL() << "a missing user's profile opened";
    } catch (const quellon::Error& error) {
        EXPECT_EQ(error.code(), std::errc::no_such_file_or_directory);
        EXPECT_STREQ(
            error.what(),
            ("cannot open the user's profile " + profile.string() + ": no such file").c_str());
    }
    std::filesystem::create_directories(profile.parent_path());
    plainFile(profile);
    const Settings settings = Settings::user();
    EXPECT_EQ(settings.get("A/b", ""), "c");
    EXPECT_EQ(settings.file(), profile);
    try {
        const Settings readOnly = Settings::user(quellon::Options().readOnly(true));
        FAIL() << "the user's profile opened read-only";
    } catch (const quellon::Error& error) {
        EXPECT_EQ(error.code(), std::errc::invalid_argument);
    }
}

TEST_F(SettingsFailure, AComponentThatCannotBeLoadedIsNamed) {
    const std::filesystem::path profile = plainFile(scratch.path() / "p.ini");
    const Raised missing =
        openRaises(profile, quellon::Options().component("/nonexistent/libx.so"));
    EXPECT_EQ(missing.code, ELIBACC);
    EXPECT_EQ(missing.message.rfind("cannot load the component library: /nonexistent/libx.so", 0),
              0u)
        << missing.message;
    const Raised notComponent =
        openRaises(profile, quellon::Options().component(QUELLON_RUNTIME_FILE));
    EXPECT_EQ(notComponent.code, ENOEXEC);
    EXPECT_NE(notComponent.message.find("is not a Quellon component library"), std::string::npos);
}

namespace {

class SettingsPasswordTexts : public SettingsFixture {
protected:
    /// Every way the settings library can put a value into text, on the mail password in one
    /// spelling: typed reads of a text that is no value of the type, writes that are refused,
    /// the report of the save at the end. Answers every exception text and what reached
    /// standard error.
    std::string textsFor(const std::string& key);
};

std::string SettingsPasswordTexts::textsFor(const std::string& key) {
    const std::string profile = "[INet]\nMailPassword=hunter2secret\n";
    std::string texts;
    testing::internal::CaptureStderr();
    const auto attempt = [&texts](const std::function<void()>& step) {
        try {
            step();
        } catch (const std::exception& error) {
            texts += error.what() + std::string("\n");
        }
    };
    for (const bool readOnly : {false, true}) {
        attempt([&] {
            Settings settings = openWith(profile, Options().readOnly(readOnly));
            EXPECT_FALSE(settings.get<int>(key));
            EXPECT_FALSE(settings.get<bool>(key));
            EXPECT_EQ(settings.tryGet<double>(key).failure(), quellon::LookupFailure::invalid);
            EXPECT_EQ(settings.tryGet<std::vector<std::string>>(key).failure(),
                      quellon::LookupFailure::none);
            attempt([&] { (void)settings.tryGet<long>(key).value(); });
            attempt([&] { settings.set(key, "hunter2\nsecret"); });
            attempt([&] { settings.set(key, std::string("hunter2secret2")); });
        });
    }
    return texts + testing::internal::GetCapturedStderr();
}

TEST_F(SettingsPasswordTexts, NoErrorOrReportShowsThePassword) {
    for (const char* key : {"INet/MailPassword", "inet/mailpassword", " INet / MailPassword ",
                            "INET\t/MAILPASSWORD"}) {
        SCOPED_TRACE(key);
        const std::string texts = textsFor(key);
        EXPECT_NE(texts.find("opened read-only"), std::string::npos) << texts;
        for (const char* part : {"hunter", "secret"}) {
            EXPECT_EQ(texts.find(part), std::string::npos) << texts;
        }
    }
}

} // namespace
