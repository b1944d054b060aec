#include "tools/qconfig/Reporter.hpp"

namespace qconfig {

namespace {

/// How a byte of a message is shown: a line break (names and texts from the command line may
/// hold them) as a backslash followed by n or r, a NUL byte (batch lines may hold them) as \0.
std::string visible(char c) {
    switch (c) {
    case '\n':
        return "\\n";
    case '\r':
        return "\\r";
    case '\0':
        return "\\0";
    default:
        return std::string(1, c);
    }
}

/// text on one line, with nothing in it that would hide the rest of it.
std::string oneLine(const std::string& text) {
    std::string line;
    for (const char c : text) {
        line += visible(c);
    }
    return line;
}

} // namespace

void Reporter::failure(const std::string& message) {
    err_ << "qconfig: " << oneLine(message) << '\n';
}

void Reporter::warning(const std::string& message) {
    failure("warning: " + message);
}

void Reporter::note(const std::string& message) {
    failure("note: " + message);
}

} // namespace qconfig
