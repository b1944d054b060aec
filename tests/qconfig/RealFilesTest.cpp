// qconfig on small hand-written files in the styles it meets on real machines: a desktop entry
// with localised keys, a service unit, a git configuration with subsections, a TLS toolkit
// configuration with blank-padded headers, and a file with CRLF line ends and a byte-order mark.
// Each case runs one command on a fresh copy of a fixture of tests/qconfig/fixtures/ and
// compares its standard output byte for byte with CASE.out beside the fixture, and the file
// afterwards with CASE.after (a change) or with the fixture itself (a read). A few cases run
// their commands one after the other, each in a process of its own, and compare the file after
// each with a file beside the fixture.
#include "tests/support/Files.hpp"
#include "tests/support/ScratchDirectory.hpp"
#include "tests/support/SpawnedProgram.hpp"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

const std::filesystem::path fixtures = QCONFIG_FIXTURES;

struct RealFileCase {
    const char* fixture; ///< folder and file name below fixtures
    const char* name;    ///< CASE of CASE.out and CASE.after
    std::vector<std::string> args;
    std::string input; ///< standard input
    int status;
    bool changes; ///< whether CASE.after holds the file afterwards
};

void PrintTo(const RealFileCase& item, std::ostream* out) {
    *out << item.fixture << ":" << item.name;
}

std::vector<RealFileCase> realFileCases() {
    return {
        {"desktop/app.desktop", "list-all", {"list", "--all"}, "", 0, false},
        {"desktop/app.desktop",
         "list-section-json",
         {"list", "--format=json", "Desktop Entry"},
         "",
         0,
         false},
        {"desktop/app.desktop", "list-z", {"list", "-z"}, "", 0, false},
        {"desktop/app.desktop", "get-localised", {"get", "Desktop Entry/Name[de]"}, "", 0, false},
        {"desktop/app.desktop",
         "get-all-z",
         {"get", "--all", "-z", "Desktop Entry/Name"},
         "",
         0,
         false},
        {"desktop/app.desktop",
         "get-default",
         {"get", "--default", "Quill", "Desktop Entry/Name[it]"},
         "",
         0,
         false},
        {"desktop/app.desktop",
         "get-bool",
         {"get", "--type=bool", "Desktop Entry/Terminal"},
         "",
         0,
         false},
        {"desktop/app.desktop",
         "set-localised",
         {"set", "Desktop Entry/Name[it]", "Penna"},
         "",
         0,
         true},
        {"desktop/app.desktop",
         "set-stdin",
         {"set", "Desktop Entry/Comment[de]", "--stdin"},
         "  Texte bearbeiten\n",
         0,
         true},
        {"desktop/app.desktop",
         "delete-section",
         {"delete", "Desktop Action new-window"},
         "",
         0,
         true},
        {"desktop/app.desktop", "get-help", {"get", "--help"}, "", 0, false},
        {"desktop/app.desktop", "check", {"check"}, "", 0, false},
        {"desktop/app.desktop",
         "list-match",
         {"list", "--all", "--match", "desktop entry/name*"},
         "",
         0,
         false},
        {"desktop/app.desktop",
         "list-match-json",
         {"list", "--all", "--match=*/[e]xec", "--format=json"},
         "",
         0,
         false},
        {"desktop/app.desktop",
         "merge-keep-existing",
         {"merge", "--keep-existing"},
         "[Desktop Entry]\nName=Other\nStartupNotify=true\n"
         "[Desktop Action new-window]\nName[fr]=Nouvelle fen\xc3\xaatre\n",
         0,
         true},
        {"desktop/app.desktop",
         "rename-section",
         {"rename-section", "Desktop Action new-window", "Desktop Action new-document"},
         "",
         0,
         true},
        {"desktop/app.desktop",
         "rename-section-exists",
         {"rename-section", "Desktop Action new-window", "desktop entry"},
         "",
         3,
         false},

        {"systemd/unit.service", "list-all", {"list", "--all"}, "", 0, false},
        {"systemd/unit.service", "get-all", {"get", "--all", "Unit/After"}, "", 0, false},
        {"systemd/unit.service",
         "get-all-environment",
         {"get", "--all", "Service/Environment"},
         "",
         0,
         false},
        {"systemd/unit.service",
         "get-int",
         {"get", "--type", "int", "Service/RestartSec"},
         "",
         0,
         false},
        {"systemd/unit.service", "get-missing", {"get", "Service/MemoryMax"}, "", 1, false},
        {"systemd/unit.service",
         "get-not-bool",
         {"get", "--type=bool", "Service/Restart"},
         "",
         3,
         false},
        {"systemd/unit.service",
         "set-int",
         {"set", "--type=int", "Service/RestartSec", "+010"},
         "",
         0,
         true},
        {"systemd/unit.service",
         "set-bool",
         {"set", "--type=bool", "Service/RemainAfterExit", "ON"},
         "",
         0,
         true},
        {"systemd/unit.service", "delete-repeated", {"delete", "Unit/After"}, "", 0, true},
        {"systemd/unit.service", "delete-section", {"delete", "Install"}, "", 0, true},
        {"systemd/unit.service", "check-repeated", {"check"}, "", 1, false},
        {"systemd/unit.service",
         "rename-section-force",
         {"rename-section", "--force", "Install", "service"},
         "",
         0,
         true},

        {"gitconfig/config", "list", {"list"}, "", 0, false},
        {"gitconfig/config", "list-all-json", {"list", "--all", "--format=json"}, "", 0, false},
        {"gitconfig/config", "get-all", {"get", "--all", "remote \"origin\"/fetch"}, "", 0, false},
        {"gitconfig/config",
         "get-slash-section",
         {"get", "--section", "branch \"feature/json\"", "--entry", "merge"},
         "",
         0,
         false},
        {"gitconfig/config", "get-bool", {"get", "--type=bool", "core/filemode"}, "", 0, false},
        {"gitconfig/config",
         "set-slash-section",
         {"set", "--section", "branch \"feature/json\"", "--entry", "remote", "upstream"},
         "",
         0,
         true},
        {"gitconfig/config",
         "set-new-in-slash-section",
         {"set", "--section", "BRANCH \"feature/json\"", "--entry", "rebase", "true"},
         "",
         0,
         true},
        {"gitconfig/config", "delete-section", {"delete", "branch \"main\""}, "", 0, true},
        {"gitconfig/config",
         "rename-section-quoted",
         {"rename-section", "remote \"origin\"", "remote \"upstream\""},
         "",
         0,
         true},
        {"gitconfig/config",
         "merge",
         {"merge", "-"},
         "[core]\n\tbare = true\n\teditor = vim\n[alias]\n\tst = status\n",
         0,
         true},
        {"gitconfig/config",
         "list-match-slash",
         {"list", "--all", "--match", "branch*/merge"},
         "",
         0,
         false},
        {"gitconfig/config",
         "delete-slash-section",
         {"delete", "--section", "branch \"feature/json\""},
         "",
         3,
         false},

        {"openssl/openssl.cnf", "list", {"list"}, "", 0, false},
        {"openssl/openssl.cnf", "list-all-z", {"list", "--all", "-z"}, "", 0, false},
        {"openssl/openssl.cnf", "get-trailing-text", {"get", "req/string_mask"}, "", 0, false},
        {"openssl/openssl.cnf", "set-aligned", {"set", "req/default_bits", "4096"}, "", 0, true},
        {"openssl/openssl.cnf", "set-new", {"set", " req /prompt", "no"}, "", 0, true},
        {"openssl/openssl.cnf", "check-before-first-header", {"check"}, "", 1, false},
        {"openssl/openssl.cnf",
         "delete-last-section",
         {"delete", "req_distinguished_name"},
         "",
         0,
         true},

        {"crlf-bom/settings.ini", "list-all", {"list", "--all"}, "", 0, false},
        {"crlf-bom/settings.ini",
         "list-all-json",
         {"list", "--all", "--format=json"},
         "",
         0,
         false},
        {"crlf-bom/settings.ini",
         "get-bool",
         {"get", "--type=bool", "General/AutoSave"},
         "",
         0,
         false},
        {"crlf-bom/settings.ini",
         "get-int",
         {"get", "--type=int", "General/Interval"},
         "",
         0,
         false},
        {"crlf-bom/settings.ini", "get-path", {"get", "--type=path", "Paths/Work"}, "", 0, false},
        {"crlf-bom/settings.ini", "get-all", {"get", "--all", "Recent/File"}, "", 0, false},
        {"crlf-bom/settings.ini", "set", {"set", "general/language", "fr"}, "", 0, true},
        {"crlf-bom/settings.ini", "set-new", {"set", "General/Theme", "dark"}, "", 0, true},
        {"crlf-bom/settings.ini",
         "set-stdin-crlf",
         {"set", "Paths/Work", "--stdin"},
         " D:\\work \r\n",
         0,
         true},
        {"crlf-bom/settings.ini", "delete-section", {"delete", "Recent"}, "", 0, true},
        {"crlf-bom/settings.ini",
         "rename-section",
         {"rename-section", "general", "Main"},
         "",
         0,
         true},

        // The layouts that crudini's tests expect of new entries.
        {"layout/indented.ini", "set-indented", {"set", "section/param2", "b"}, "", 0, true},
        {"layout/indented.ini", "set-mixed", {"set", "plain/new", "y"}, "", 0, true},
        {"layout/no-final-newline.ini", "set-new", {"set", "S/New", "x"}, "", 0, true},
        {"layout/unread.ini", "check", {"check"}, "", 1, false},
        // A set and a delete of a new key in one run: the file is as it was, byte for byte.
        {"layout/no-final-newline.ini",
         "set-delete-new",
         {"batch"},
         "set S/New x\ndelete S/New\n",
         0,
         false},
    };
}

/// One run of qconfig and the file, beside the fixture, that the profile must equal after it.
struct RunStep {
    std::vector<std::string> args;
    const char* after;
};

/// Runs of qconfig, one after the other, on one copy of a fixture.
struct RunStepsCase {
    const char* fixture; ///< folder and file name below fixtures
    const char* name;
    std::vector<RunStep> steps;
};

void PrintTo(const RunStepsCase& item, std::ostream* out) {
    *out << item.fixture << ":" << item.name;
}

std::vector<RunStepsCase> runStepsCases() {
    return {
        // A set and a delete of a new key in separate runs: the file is as it was, byte for byte.
        {"layout/no-final-newline.ini",
         "set-then-delete-new",
         {{{"set", "S/New", "x"}, "set-new.after"}, {{"delete", "S/New"}, "no-final-newline.ini"}}},
    };
}

/// Runs qconfig on profiles in a scratch folder; HOME is fixed so that "~" expands the same
/// everywhere.
class QconfigRuns {
protected:
    /// Runs qconfig on profile with args and input. Answers the status; stdout goes to out,
    /// stderr to errors.
    int run(const std::filesystem::path& profile, const std::vector<std::string>& commandArgs,
            const std::string& input, std::string& out) {
        const auto in = scratch.path() / "stdin";
        const auto stdoutPath = scratch.path() / "stdout";
        const auto stderrPath = scratch.path() / "stderr";
        writeFile(in, input);
        std::vector<std::string> args{QCONFIG_PROGRAM, "--file", profile.string()};
        args.insert(args.end(), commandArgs.begin(), commandArgs.end());
        const SpawnedProgram qconfig(args, {"HOME=/home/quill", "PATH=/usr/bin:/bin"},
                                     {in, stdoutPath, stderrPath});
        const int spawned = qconfig.spawnError();
        EXPECT_EQ(spawned, 0) << std::strerror(spawned);
        out = readFile(stdoutPath);
        errors = readFile(stderrPath);
        return qconfig.exitStatus();
    }

    ScratchDirectory scratch{"quellon-realfiles-"};
    std::string errors;
};

class RealFiles : public QconfigRuns, public testing::TestWithParam<RealFileCase> {};

TEST_P(RealFiles, OutputAndFileAreExactlyAsExpected) {
    const RealFileCase& item = GetParam();
    const std::filesystem::path fixture = fixtures / item.fixture;
    const std::filesystem::path folder = fixture.parent_path();
    const std::filesystem::path profile = scratch.path() / fixture.filename();
    std::filesystem::copy_file(fixture, profile);
    std::string out;
    EXPECT_EQ(run(profile, item.args, item.input, out), item.status) << errors;
    // Lines that name the profile name it as the fixture's file.
    for (std::size_t at = out.find(profile.string()); at != std::string::npos;
         at = out.find(profile.string(), at)) {
        out.replace(at, profile.string().size(), fixture.filename().string());
    }
    EXPECT_EQ(out, readFile(folder / (std::string(item.name) + ".out")));
    const std::filesystem::path after =
        item.changes ? folder / (std::string(item.name) + ".after") : fixture;
    EXPECT_EQ(readFile(profile), readFile(after)) << "the file is not as expected afterwards";
}

/// The test name of a case: the fixture's folder and the case's name.
template <typename Info>
std::string caseName(const Info& info) {
    std::string name =
        std::filesystem::path(info.param.fixture).parent_path().string() + "_" + info.param.name;
    for (char& c : name) {
        c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    }
    return name;
}

INSTANTIATE_TEST_SUITE_P(Fixtures, RealFiles, testing::ValuesIn(realFileCases()),
                         [](const auto& info) { return caseName(info); });

class RealFilesRunByRun : public QconfigRuns, public testing::TestWithParam<RunStepsCase> {};

TEST_P(RealFilesRunByRun, FileIsExactlyAsExpectedAfterEachRun) {
    const RunStepsCase& item = GetParam();
    const std::filesystem::path fixture = fixtures / item.fixture;
    const std::filesystem::path profile = scratch.path() / fixture.filename();
    std::filesystem::copy_file(fixture, profile);
    for (const RunStep& step : item.steps) {
        std::string out;
        EXPECT_EQ(run(profile, step.args, "", out), 0) << errors;
        EXPECT_EQ(out, "");
        EXPECT_EQ(readFile(profile), readFile(fixture.parent_path() / step.after))
            << "the file is not as expected after " << step.args.front();
    }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, RealFilesRunByRun, testing::ValuesIn(runStepsCases()),
                         [](const auto& info) { return caseName(info); });

} // namespace
