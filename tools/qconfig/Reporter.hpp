// Reporter is qconfig's one channel for what it says on standard error: failures, warnings and
// notes, each written as one line that begins with "qconfig: " to the error stream it was made
// with (line breaks and NUL bytes in a message shown as \n, \r and \0). The Application owns it
// and lends it to the objects that run the commands; the change events of --events go to the
// same stream. Used by one thread; not locked.
#pragma once

#include <ostream>
#include <string>

namespace qconfig {

class Reporter {
public:
    /// A reporter that writes to err.
    explicit Reporter(std::ostream& err)
        : err_(err) {}
    Reporter(const Reporter&) = delete;
    Reporter& operator=(const Reporter&) = delete;

    /// Writes "qconfig: MESSAGE".
    void failure(const std::string& message);
    /// Writes "qconfig: warning: MESSAGE".
    void warning(const std::string& message);
    /// Writes "qconfig: note: MESSAGE".
    void note(const std::string& message);
    /// The error stream, for the event lines of --events (which carry the same prefix).
    [[nodiscard]] std::ostream& stream() { return err_; }

private:
    std::ostream& err_;
};

} // namespace qconfig
