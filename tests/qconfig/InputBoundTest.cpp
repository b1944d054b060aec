// The checks that qconfig makes on standard input while it reads it: set --stdin and the lines of
// a batch end at the first NUL byte and as soon as they pass the size bound (lowered here), so
// that an endless input ends; a line or value within the bound is taken whole.
#include "tools/qconfig/BatchInput.hpp"
#include "tools/qconfig/CommandFailure.hpp"
#include "tools/qconfig/StandardInputValue.hpp"

#include "tests/support/ChildProcess.hpp"
#include "tests/support/ScratchDirectory.hpp"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <string>
#include <unistd.h>

namespace {

using namespace std::string_literals;
using qconfig::CommandFailure;
using qconfig::ExitStatus;

constexpr std::uint64_t limit = 1 << 20;

/// A child process that writes text to a pipe again and again until the pipe's reader goes
/// away; the test reads the other end, input().
class EndlessWriter {
public:
    explicit EndlessWriter(const std::string& text) {
        signal(SIGPIPE, SIG_IGN);
        EXPECT_EQ(pipe2(ends_, O_CLOEXEC), 0);
        writer_ = std::make_unique<ChildProcess>([this, text] {
            close(ends_[0]);
            std::string block;
            while (block.size() < 65536) {
                block += text;
            }
            while (write(ends_[1], block.data(), block.size()) > 0) {
            }
            return 0;
        });
        close(ends_[1]);
    }
    ~EndlessWriter() {
        close(ends_[0]);
        writer_.reset();
    }
    EndlessWriter(const EndlessWriter&) = delete;
    EndlessWriter& operator=(const EndlessWriter&) = delete;

    [[nodiscard]] int input() const { return ends_[0]; }

private:
    int ends_[2] = {-1, -1};
    std::unique_ptr<ChildProcess> writer_;
};

/// The failure that reading throws, or a failure of the test when it throws none.
template <class Read>
std::optional<CommandFailure> failureOf(Read read) {
    try {
        read();
    } catch (const CommandFailure& failure) {
        return failure;
    }
    ADD_FAILURE() << "the input was taken";
    return std::nullopt;
}

struct EndlessCase {
    const char* reader;
    std::string text; // written again and again
    ExitStatus status;
    std::string message;
};

void PrintTo(const EndlessCase& c, std::ostream* os) {
    *os << c.reader << " of " << (c.text.front() == '\0' ? "NUL bytes" : c.text);
}

class EndlessInput : public testing::TestWithParam<EndlessCase> {};

TEST_P(EndlessInput, EndsWithItsCause) {
    const EndlessCase& given = GetParam();
    const EndlessWriter writer(given.text);
    const std::function<void()> read =
        std::string(given.reader) == "set --stdin"
            ? std::function<void()>(
                  [&] { (void)qconfig::StandardInputValue::read(writer.input(), limit); })
            : std::function<void()>([&] {
                  qconfig::BatchInput batch(writer.input(), limit);
                  while (batch.nextLine()) {
                  }
              });
    const std::optional<CommandFailure> failure = failureOf(read);
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->status(), given.status);
    EXPECT_EQ(failure->message(), given.message);
}

INSTANTIATE_TEST_SUITE_P(
    Readers, EndlessInput,
    testing::Values(
        EndlessCase{"set --stdin", "a", ExitStatus::Failure,
                    "standard input passes 1048576 bytes, the size of the largest profile"},
        EndlessCase{"set --stdin", "\0"s, ExitStatus::Failure,
                    "standard input holds a NUL byte (byte 1), which no value can hold"},
        // Line ends are part of the value: only the bound ends it.
        EndlessCase{"set --stdin", "abc\n", ExitStatus::Failure,
                    "standard input passes 1048576 bytes, the size of the largest profile"},
        EndlessCase{"batch", "a", ExitStatus::Failure,
                    "a batch line passes 1048576 bytes, the size of the largest profile; the "
                    "batch stops here"},
        EndlessCase{"batch", "\0"s, ExitStatus::Usage,
                    "a batch line cannot hold a NUL byte (byte 1); the batch stops here"}));

TEST(BatchInputBound, BoundIsPerLineNotPerInput) {
    const EndlessWriter writer("get A/b\n");
    qconfig::BatchInput batch(writer.input(), limit);
    // Three times the bound in all, every line short.
    for (std::uint64_t read = 0; read < 3 * limit; read += 8) {
        const std::optional<std::string> line = batch.nextLine();
        ASSERT_TRUE(line);
        ASSERT_EQ(*line, "get A/b");
    }
}

TEST(BatchInputBound, LinesBeforeANulAreHandedOutFirst) {
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    const std::string input = "set A/b 1\nget A/b\nset A/c x\0y\nget A/c\n"s;
    ASSERT_EQ(write(ends[1], input.data(), input.size()), static_cast<ssize_t>(input.size()));
    close(ends[1]);
    qconfig::BatchInput batch(ends[0], limit);
    EXPECT_EQ(batch.nextLine(), "set A/b 1");
    EXPECT_EQ(batch.nextLine(), "get A/b");
    const std::optional<CommandFailure> failure = failureOf([&] { (void)batch.nextLine(); });
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->message(),
              "a batch line cannot hold a NUL byte (byte 10); the batch stops here");
    close(ends[0]);
}

/// The input of a regular file that holds text, for one read.
class FileInput {
public:
    explicit FileInput(const std::string& text) {
        std::ofstream(path_, std::ios::binary) << text;
        descriptor_ = open(path_.c_str(), O_RDONLY | O_CLOEXEC);
    }
    ~FileInput() { close(descriptor_); }
    FileInput(const FileInput&) = delete;
    FileInput& operator=(const FileInput&) = delete;

    [[nodiscard]] int descriptor() const { return descriptor_; }

private:
    ScratchDirectory scratch_;
    std::filesystem::path path_ = scratch_.path() / "input";
    int descriptor_ = -1;
};

TEST(StandardInputValueBound, ValueUpToTheBoundIsTakenWhole) {
    struct Case {
        std::string input;
        std::optional<std::string> value; // none: refused
    };
    const std::string full(limit, 'v');
    const Case cases[] = {
        {full, full},
        {full.substr(2) + "\r\n", full.substr(2)}, // one final line end is dropped
        {full.substr(2) + "\n\n", full.substr(2) + "\n"},
        {full + "\n", std::nullopt}, // the bound counts the input, its line end too
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input.size());
        const FileInput input(c.input);
        if (c.value) {
            EXPECT_EQ(qconfig::StandardInputValue::read(input.descriptor(), limit), *c.value);
        } else {
            EXPECT_TRUE(failureOf(
                [&] { (void)qconfig::StandardInputValue::read(input.descriptor(), limit); }));
        }
    }
}

} // namespace
