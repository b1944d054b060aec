// ProfileDiff compares two models of one profile file, the one held before a take-in of the file
// and the one after it, and lists the entries whose values differ. A stateless helper of
// OProfile; it reads the two models only, so its caller's lock covers it.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace vos {

class ProfileDocument;

class ProfileDiff {
public:
    /// One entry whose value differs: no old value for a created entry, no new value for a
    /// removed one. Names as the model that has the entry spells them (the new one, for a change).
    struct Change {
        std::string section;
        std::string entry;
        std::optional<std::string> oldValue;
        std::optional<std::string> newValue;
    };

    /// Appends to changes every entry whose value differs between before and after: first the
    /// created and changed entries in after's file order, then the removed ones in before's file
    /// order. Names match as the file's own lookups match them. Linear in the entries of both
    /// models; copies only the entries that differ.
    static void collect(const ProfileDocument& before, const ProfileDocument& after,
                        std::vector<Change>& changes);
};

} // namespace vos
