/*
 * Remembers which entries and sections were changed, so that the changes can be applied to another
 * document. An entry has one record however often it changes; the record holds its names and
 * whether the last change was a removal, but no value. replay() therefore reads the values from
 * the document it is given as the source.
 */
#include "profile/detail/ProfileChangeLog.hpp"

#include "profile/detail/ProfileDocument.hpp"
#include "runtime/CaseFold.hpp"

#include <optional>

namespace vos {

namespace {

/// The key of an entry in the log: both names in lower case, joined by "=" (which no name holds).
std::string foldedKey(std::string_view section, std::string_view entry) {
    std::string key;
    key.reserve(section.size() + entry.size() + 1);
    for (const char c : section) {
        key += CaseFold::lower(c);
    }
    // The separator keeps "a" with "bc" apart from "ab" with "c".
    key += '=';
    for (const char c : entry) {
        key += CaseFold::lower(c);
    }
    return key;
}

} // namespace

void ProfileChangeLog::recordWrite(std::string_view section, std::string_view entry) {
    changeOf(section, entry).removed = false;
}

void ProfileChangeLog::recordRemoval(std::string_view section, std::string_view entry) {
    changeOf(section, entry).removed = true;
}

void ProfileChangeLog::recordSectionRemoval(std::string_view section) {
    removedSections_.emplace_back(section);
}

void ProfileChangeLog::clear() {
    changes_.clear();
    positions_.clear();
    removedSections_.clear();
}

void ProfileChangeLog::replay(const ProfileDocument& from, ProfileDocument& document) const {
    for (const Change& change : changes_) {
        // A written entry that the source no longer holds is removed from the target too.
        const std::optional<std::string_view> value =
            change.removed ? std::nullopt : from.value(change.section, change.entry);
        if (value) {
            document.set(change.section, change.entry, *value);
        } else {
            document.remove(change.section, change.entry);
        }
    }
    // Sections come last, because removeSection() refuses one that still has entries; one written
    // to again after its removal thus stays.
    for (const std::string& section : removedSections_) {
        document.removeSection(section);
    }
}

ProfileChangeLog::Change& ProfileChangeLog::changeOf(std::string_view section,
                                                     std::string_view entry) {
    // The size before push_back() is the position the new change will get.
    const auto [position, added] =
        positions_.try_emplace(foldedKey(section, entry), changes_.size());
    if (added) {
        changes_.push_back(Change{std::string(section), std::string(entry), false});
    }
    return changes_[position->second];
}

} // namespace vos
