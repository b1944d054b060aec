// ProfileChangeLog records what one OProfile changed since its file was read or last saved: which
// entries were written or removed last, in the order the entries were first changed, and the
// renames of sections where they happened among them (the changes after a rename are recorded
// anew, so that each applies to the names of its time). A flush that finds the file changed on
// disk replays the log onto the fresh content, taking the values from the model that holds them,
// so a value is never held twice. Owned by OProfile; not locked, its owner serialises all calls.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vos {

class ProfileDocument;

class ProfileChangeLog {
public:
    ProfileChangeLog() = default;
    ProfileChangeLog(const ProfileChangeLog&) = delete;
    ProfileChangeLog& operator=(const ProfileChangeLog&) = delete;

    /// Records that the entry was written.
    void recordWrite(std::string_view section, std::string_view entry);
    /// Records that the entry was removed.
    void recordRemoval(std::string_view section, std::string_view entry);
    /// Records that the section, emptied, was taken away with its headers; replayed after every
    /// entry change, so it takes effect only when the section is still empty then.
    void recordSectionRemoval(std::string_view section);
    /// Records that the section was renamed, merging into an existing one when merge is set;
    /// replayed only when it may take place on the fresh content then (SectionRename::applies).
    void recordRename(std::string_view oldName, std::string_view newName, bool merge);
    [[nodiscard]] bool empty() const { return changes_.empty() && removedSections_.empty(); }
    void clear();
    /// Applies every recorded change to document (which a rename replaces): the values that
    /// from, the model the changes were made in, holds now.
    void replay(const ProfileDocument& from, std::unique_ptr<ProfileDocument>& document) const;

private:
    /// What a change did. For a rename, section is the old name and entry the new one.
    enum class What : unsigned char { written, removed, renamed, mergedInto };

    struct Change {
        std::string section;
        std::string entry;
        What what;
    };

    /// Replays the write or removal at index onto document.
    void replayEntry(std::size_t index, const ProfileDocument& from,
                     ProfileDocument& document) const;
    /// The change record of the entry, made when there is none yet.
    Change& changeOf(std::string_view section, std::string_view entry);

    std::vector<Change> changes_;
    std::unordered_map<std::string, std::size_t> positions_; // folded "section=entry" to index
    std::vector<std::string> removedSections_;
};

} // namespace vos
