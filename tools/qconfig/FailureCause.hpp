// FailureCause turns the errno-style cause that the component's extension interface reports for a
// failed open, change or save into the words of qconfig's messages. No state.
#pragma once

#include "runtime/XCheckedFlush.hpp"

#include <string>

namespace qconfig {

class FailureCause {
public:
    FailureCause() = delete;

    /// The cause in words ("disk full", "locked by another process", ...).
    [[nodiscard]] static std::string describe(int error);
    /// The cause of result in words, followed by the file it concerns when that is not file.
    [[nodiscard]] static std::string describe(const SaveResult& result, const std::string& file);
};

} // namespace qconfig
