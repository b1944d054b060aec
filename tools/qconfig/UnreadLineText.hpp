// UnreadLineText words a line that the profile keeps but does not read, as qconfig check prints
// it after "FILE:LINE: ". Names only, never a value, so the mail password cannot show. No state;
// any thread.
#pragma once

#include "quellon/runtime/UnreadLine.hpp"

#include <string>

namespace qconfig {

class UnreadLineText {
public:
    UnreadLineText() = delete;

    /// What keeps the line from being read, in words.
    [[nodiscard]] static std::string of(const UnreadLine& line);
};

} // namespace qconfig
