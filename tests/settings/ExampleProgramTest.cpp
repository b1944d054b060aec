// The example programs of examples/ run on a copy of the example profile: what they print and
// what they leave in the file.
#include "tests/settings/SettingsFixture.hpp"
#include "tests/support/ChildProcess.hpp"
#include "tests/support/ScopedEnvironmentVariable.hpp"

#include <unistd.h>

namespace {

/// What a program printed on standard output and its exit status.
struct ProgramRun {
    std::string out;
    // Stays -1 when the program did not start or did not end by exiting, so it equals no status a
    // test expects.
    int status = -1;
};

/// Runs program with the profile as its argument, its standard error joined to its output.
ProgramRun runProgram(const std::string& program, const std::filesystem::path& profile) {
    ChildProcess child(
        [&] {
            // Descriptor 2 becomes a copy of descriptor 1, so error messages arrive in out in the
            // order they were written.
            dup2(1, 2);
            // execl returns only on failure; 127 is the status shells use for a command that was
            // not found.
            execl(program.c_str(), program.c_str(), profile.c_str(), nullptr);
            return 127;
        },
        ChildProcess::Streams::Piped);
    ProgramRun run;
    if (!child.started()) {
        return run;
    }
    // A program that reads its input then meets the end of it instead of waiting forever.
    child.closeInput();
    // Reads to the end before waiting: a child that filled the pipe would block in its write and
    // never exit.
    run.out = child.readAll();
    const int status = child.wait();
    run.status = child.exited() ? status : -1;
    return run;
}

} // namespace

class ExampleProgram : public SettingsFixture {
protected:
    // Gives the test a profile it may change, leaving the shared example as it was. Call it once
    // in a test, since copy_file fails when the target exists.
    std::filesystem::path copy() {
        const std::filesystem::path profile = scratch.path() / "vantle.ini";
        std::filesystem::copy_file(EXAMPLE_PROFILE, profile);
        return profile;
    }
};

TEST_F(ExampleProgram, TypedReadsWithDefaultsAndSaves) {
    const std::filesystem::path profile = copy();
    const ProgramRun run = runProgram(EXAMPLE_TYPED, profile);
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_EQ(run.out, "Ada Lindqvist, language 1031, maximized false, zoom 1, 0 recent files\n"
                       "work in " +
                           (scratch.path() / "work").string() + "\n");
    // The three entries must follow each other directly under their section, so their order is
    // checked too. The program printed zoom 1, while the file must end up with 1.25.
    EXPECT_NE(readFile(profile).find("[Window]\nMaximized=false\nPosition=120,80,1280,900\n"
                                     "Zoom=1.25\n"),
              std::string::npos);
}

TEST_F(ExampleProgram, ListenPrintsTheChangesItMakes) {
    const std::filesystem::path profile = copy();
    const ProgramRun run = runProgram(EXAMPLE_LISTEN, profile);
    EXPECT_EQ(run.status, 0) << run.out;
    // The change is reported with the stored text, $(user) unexpanded; the second line has it
    // resolved to the directory of the copied profile.
    EXPECT_EQ(run.out, "Directories/Work-Path: $(user)/work -> $(user)/projects\n"
                       "work path is now " +
                           (scratch.path() / "projects").string() + "\n");
}

TEST_F(ExampleProgram, WatchPrintsAnotherWritersChangesOnItsOwnThread) {
    const std::filesystem::path profile = copy();
    const ProgramRun run = runProgram(EXAMPLE_WATCH, profile);
    EXPECT_EQ(run.status, 0) << run.out;
    // Zoom had no earlier value, so "(new)" takes the place of the old one.
    EXPECT_EQ(run.out, "Window/Maximized: false -> true, on the main thread\n"
                       "Window/Zoom: (new) -> 2.5, on the main thread\n");
}

TEST_F(ExampleProgram, PrintListsEverySectionAndEntry) {
    const std::filesystem::path profile = copy();
    const ProgramRun run = runProgram(EXAMPLE_PRINT, profile);
    EXPECT_EQ(run.status, 0) << run.out;
    // Searching backwards from position 0 can match only at the very start, so this tests a
    // prefix.
    EXPECT_EQ(run.out.rfind("[User]\nName=Ada Lindqvist\nCompany=Lindqvist Cartography\n", 0), 0u)
        << run.out;
    // Values are printed as stored: the variable is not expanded, and the blanks around the padded
    // name remain.
    EXPECT_NE(run.out.find("[Recent]\nFile1=$(workdirurl)/maps/coast.map\n"
                           "File2=  padded name.txt  \n"),
              std::string::npos)
        << run.out;
    EXPECT_EQ(readFile(profile), readFile(EXAMPLE_PROFILE)) << "a read-only run changed the file";
}

TEST_F(ExampleProgram, AMissingProfileIsNamed) {
    const ProgramRun run = runProgram(EXAMPLE_PRINT, scratch.path() / "none.ini");
    EXPECT_EQ(run.status, 1);
    // The message can be compared here because runProgram joins standard error to the output.
    EXPECT_EQ(run.out, "example_print: cannot open " + (scratch.path() / "none.ini").string() +
                           ": no such file\n");
}

TEST_F(ExampleProgram, LayeredReadsTheSystemsDefaultsBeneathTheUsersProfile) {
    const std::filesystem::path system = scratch.path() / "xdg";
    const std::filesystem::path home = scratch.path() / "home";
    // Only the system's directory is made here; the one below home is left to the program, whose
    // file there is read at the end.
    std::filesystem::create_directories(system / "layered");
    // Supplies a default width and a proxy that the entry under [$Locked] forbids the user's
    // profile to override.
    writeFile(system / "layered" / "layered.ini",
              "[Window]\nWidth=1024\n[Network]\nProxy=proxy.corp:3128\n"
              "[$Locked]\nNetwork/Proxy=true\n");
    // Both variables must be set before the program starts, since a child takes its environment
    // from its parent.
    const ScopedEnvironmentVariable dirs("XDG_CONFIG_DIRS", system.string());
    const ScopedEnvironmentVariable configHome("XDG_CONFIG_HOME", home.string());
    // The empty path still reaches the program as an empty argument, not as a missing one.
    const ProgramRun run = runProgram(EXAMPLE_LAYERED, {});
    EXPECT_EQ(run.status, 0) << run.out;
    const std::filesystem::path user = home / "layered" / "layered.ini";
    // The width is 1024 from the defaults, 1280 once the user's profile sets it, and 1024 again
    // when that entry is gone. The proxy keeps its default because setting it is refused.
    EXPECT_EQ(run.out, "width 1024\n"
                       "Network/Proxy = proxy.corp:3128 (from layered.ini, a default)\n"
                       "refused: cannot set Network/Proxy in " +
                           user.string() + ": locked by " +
                           (system / "layered" / "layered.ini").string() +
                           "\n"
                           "Window/Width = 1280 (from layered.ini, the user's)\n"
                           "Window/Width = 1024 (from layered.ini, a default)\n");
    // Removing the entry leaves its section behind, and the refused proxy has left no trace.
    EXPECT_EQ(readFile(user), "[Window]\n");
}
