// quellon::NameList walks the name lists of XEntryText (names each followed by a NUL byte). No
// state; any thread.
#pragma once

#include "quellon/runtime/String.hpp"

#include <algorithm>
#include <string_view>

namespace quellon {

/// The names of an XEntryText list.
class NameList {
public:
    NameList() = delete;

    /// Calls visit(name) for every name of names, in order.
    template <class Visit>
    static void forEach(const String& names, Visit visit) {
        for (std::string_view rest = names.view(); !rest.empty();) {
            const std::size_t end = std::min(rest.find('\0'), rest.size());
            visit(rest.substr(0, end));
            rest.remove_prefix(std::min(end + 1, rest.size()));
        }
    }
};

} // namespace quellon
