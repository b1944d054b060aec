/*
 * Keeps unchanged parsed records compact and sends the others to full records. The range of a
 * record's word selects the path: entry section, index into moved_, or tagged kind. Ids at or
 * above the parsed count index later_, so all parsed records must be added before the first later
 * one.
 */
#include "quellon/profile/detail/RecordTable.hpp"

#include <new>

namespace vos {

void RecordTable::addParsedOther(std::size_t start, std::size_t end, Kind kind,
                                 std::uint32_t section) {
    const auto id = static_cast<std::uint32_t>(parsed_.size());
    textEnd_ = end;
    // A header that opens a section has its own id as section, so only continuing headers need an
    // entry here. Ids grow, which keeps repeated_ sorted for the binary search in otherSection().
    if (kind == Header && section != id) {
        repeated_.push_back(Continued{id, section});
    }
    parsed_.push_back(Parsed{static_cast<std::uint32_t>(start), TagBase + kind});
}

RecordTable::Record RecordTable::get(std::uint32_t id) const {
    if (id >= parsed_.size()) {
        return later_[id - parsed_.size()];
    }
    const Parsed parsed = parsed_[id];
    if (parsed.word >= MovedTag && parsed.word < TagBase) {
        return moved_[parsed.word - MovedTag];
    }
    const std::size_t end = endOf(id);
    const Ending ending = endingBefore(parsed.offset, end);
    // For "a=1" with CR LF at offset 10 the next record starts at 15, so length is 15 - 10 - 2 =
    // 3.
    const auto length =
        static_cast<std::uint32_t>(end - parsed.offset - LineScanner::bytesOf(ending).size());
    return Record{parsed.offset, length, section(id), kind(id), ending, false};
}

std::uint32_t RecordTable::otherSection(std::uint32_t id) const {
    if (id >= parsed_.size()) {
        return later_[id - parsed_.size()].section;
    }
    const std::uint32_t word = parsed_[id].word;
    if (word < MovedTag) {
        return word;
    }
    if (word < TagBase) {
        return moved_[word - MovedTag].section;
    }
    if (word != TagBase + Header) {
        return NoSection;
    }
    // Section 0 makes this the smallest possible key for the header, so the search lands on its
    // entry if there is one.
    const auto continued = std::lower_bound(repeated_.begin(), repeated_.end(), Continued{id, 0});
    return continued != repeated_.end() && continued->header == id ? continued->section : id;
}

void RecordTable::set(std::uint32_t id, const Record& record) {
    if (id >= parsed_.size()) {
        later_[id - parsed_.size()] = record;
        return;
    }
    const std::uint32_t word = parsed_[id].word;
    if (word >= MovedTag && word < TagBase) {
        moved_[word - MovedTag] = record;
        return;
    }
    move(id, record);
}

void RecordTable::remove(std::uint32_t id) {
    const std::uint32_t word = id < parsed_.size() ? parsed_[id].word : MovedTag;
    // An unchanged parsed record needs only a new word, as its extent comes from the offsets; an
    // entry's section is lost with it. Full records keep theirs.
    if (word < MovedTag || word >= TagBase) {
        parsed_[id].word = TagBase + Removed;
        return;
    }
    Record record = get(id);
    record.kind = Removed;
    set(id, record);
}

void RecordTable::move(std::uint32_t id, const Record& record) {
    if (moved_.size() >= TagBase - MovedTag) {
        // A billion changed records: memory runs out long before, on any machine.
        throw std::bad_alloc();
    }
    // The offset stays untouched because endOf() of the record before still reads it.
    parsed_[id].word = MovedTag + static_cast<std::uint32_t>(moved_.size());
    moved_.push_back(record);
}

} // namespace vos
