/*
 * Collects changes to entries and sections as an ordered list and plays that list onto another
 * document. recordWrite() and recordRemoval() reach an entry's record through changeOf(), so a
 * later call only switches what is to happen; recordRename() appends a record of its own. replay()
 * walks the list from the front, then tries the section removals. No record holds a value, so the
 * model passed as from must still hold them.
 */
#include "quellon/profile/detail/ProfileChangeLog.hpp"

#include "quellon/profile/detail/ProfileDocument.hpp"
#include "quellon/profile/detail/SectionRename.hpp"
#include "quellon/runtime/CaseFold.hpp"

#include <cstdint>
#include <optional>

namespace vos {

namespace {

/// The key of an entry in the log: both names in lower case, joined by "=" (which no name holds).
std::string foldedKey(std::string_view section, std::string_view entry) {
    // Spellings that differ only in case share a key: "Fonts" and "Size" give "fonts=size", as do
    // "FONTS" and "SIZE".
    std::string key;
    key.reserve(section.size() + entry.size() + 1);
    for (const char c : section) {
        key += CaseFold::lower(c);
    }
    key += '=';
    for (const char c : entry) {
        key += CaseFold::lower(c);
    }
    return key;
}

} // namespace

void ProfileChangeLog::recordWrite(std::string_view section, std::string_view entry) {
    changeOf(section, entry).what = What::written;
}

void ProfileChangeLog::recordRemoval(std::string_view section, std::string_view entry) {
    changeOf(section, entry).what = What::removed;
}

void ProfileChangeLog::recordSectionRemoval(std::string_view section) {
    removedSections_.emplace_back(section);
}

void ProfileChangeLog::recordRename(std::string_view oldName, std::string_view newName,
                                    bool merge) {
    changes_.push_back(Change{std::string(oldName), std::string(newName),
                              merge ? What::mergedInto : What::renamed});
    // A write after this point must not reuse a record from before the rename, which is replayed
    // while the section still has its old name.
    positions_.clear();
}

void ProfileChangeLog::clear() {
    changes_.clear();
    positions_.clear();
    removedSections_.clear();
}

void ProfileChangeLog::replay(const ProfileDocument& from,
                              std::unique_ptr<ProfileDocument>& document) const {
    for (std::size_t index = 0; index < changes_.size(); ++index) {
        const Change& change = changes_[index];
        switch (change.what) {
        case What::written:
        case What::removed:
            replayEntry(index, from, *document);
            break;
        case What::renamed:
        case What::mergedInto:
            if (SectionRename::applies(*document, change.section, change.entry,
                                       change.what == What::mergedInto)) {
                // A result too large is refused when it is written.
                static_cast<void>(
                    SectionRename::apply(document, change.section, change.entry, SIZE_MAX));
            }
            break;
        }
    }
    for (const std::string& section : removedSections_) {
        document->removeSection(section);
    }
}

void ProfileChangeLog::replayEntry(std::size_t index, const ProfileDocument& from,
                                   ProfileDocument& document) const {
    const Change& change = changes_[index];
    if (change.what == What::removed) {
        document.remove(change.section, change.entry);
        return;
    }
    // The model holds the value under the name its section has after the renames that followed.
    std::string_view section = change.section;
    for (std::size_t later = index + 1; later < changes_.size(); ++later) {
        const Change& rename = changes_[later];
        if ((rename.what == What::renamed || rename.what == What::mergedInto) &&
            CaseFold::equal(rename.section, section)) {
            // Renames are followed as a chain: for a write in A, then A to B and B to C, the value
            // is looked up in C, yet set in A below, from where the replayed renames carry it on.
            section = rename.entry;
        }
    }
    const std::optional<std::string_view> value = from.value(section, change.entry);
    if (value) {
        document.set(change.section, change.entry, *value);
    } else {
        // An entry written before a rename and removed after it is gone from the model, so the
        // write is replayed as a removal.
        document.remove(change.section, change.entry);
    }
}

ProfileChangeLog::Change& ProfileChangeLog::changeOf(std::string_view section,
                                                     std::string_view entry) {
    // The size of changes_ is the index the new record will get. The reference returned holds only
    // until the next record is appended.
    const auto [position, added] =
        positions_.try_emplace(foldedKey(section, entry), changes_.size());
    if (added) {
        changes_.push_back(Change{std::string(section), std::string(entry), What::written});
    }
    return changes_[position->second];
}

} // namespace vos
