// CommandFailure is what a qconfig command throws when it cannot do its work: the exit status
// and the one-line message for standard error. Thrown and caught within qconfig only.
#pragma once

#include "tools/qconfig/ExitStatus.hpp"

#include <stdexcept>
#include <string>

namespace qconfig {

class CommandFailure : public std::runtime_error {
public:
    CommandFailure(ExitStatus status, const std::string& message)
        : std::runtime_error(message)
        , status_(status)
        , message_(message) {}

    [[nodiscard]] ExitStatus status() const { return status_; }
    /// The whole message; what() ends at the first NUL byte that the message may hold.
    [[nodiscard]] const std::string& message() const { return message_; }

private:
    ExitStatus status_;
    std::string message_;
};

} // namespace qconfig
