// quellon::Entry is one entry of a section as Settings::entries lists it. A plain value without
// locking.
#pragma once

#include <string>

namespace quellon {

/// An entry's name and value.
struct Entry {
    /// The name as the file spells it.
    std::string name;
    /// The stored text, variables unresolved.
    std::string value;
};

} // namespace quellon
