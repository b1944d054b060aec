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
        , status_(status) {}

    [[nodiscard]] ExitStatus status() const { return status_; }

private:
    ExitStatus status_;
};

} // namespace qconfig
