/*
 * Turns the text of a profile into the records, sections and name index of document_, in one pass
 * over its lines. A line becomes a header, an entry or passive text, and adjoining passive lines
 * are merged into one record. Entries are not looked up at once: their place in the index is
 * prefetched and they wait in pending_, with later passive lines queued behind them, until the
 * queue is drained. Queued entries are filed under current_, so the queue has to be drained before
 * current_ changes and before finish() counts the records.
 */
#include "profile/detail/ProfileParser.hpp"

#include "profile/detail/ProfileSyntax.hpp"
#include "runtime/CaseFold.hpp"
#include "runtime/ProfileName.hpp"

#include <algorithm>

namespace vos {

namespace {

/// The offset just after the line and its ending.
std::size_t endOf(const LineScanner::Line& line) {
    return line.start + line.length + LineScanner::bytesOf(line.ending).size();
}

} // namespace

void ProfileParser::parse() {
    if (size_ == 0) {
        return;
    }
    LineScanner scanner(text_, size_);
    document_.prefix_ = scanner.prefix();
    reserve(scanner.estimate());
    for (TextLine line{}; scanner.next(line);) {
        addLine(line);
    }
    addPendingLines();
    finish(scanner);
}

void ProfileParser::reserve(const LineScanner::Estimate& estimate) {
    document_.records_.reserve(estimate.records);
    document_.sections_.reserve(estimate.sections);
    sectionsExpected_ = estimate.sections;
    document_.entryIndex_.reserve(estimate.entries);
}

void ProfileParser::addLine(const TextLine& line) {
    const std::string_view trimmed = ProfileName::trim({text_ + line.start, line.length});
    if (ProfileSyntax::isBlankOrComment(trimmed)) {
        addPassive(line);
        return;
    }
    // front() needs a non-empty view, so the test for blank lines has to come first.
    if (trimmed.front() == '[') {
        addHeader(trimmed, line);
        return;
    }
    std::string_view name;
    // Outside a section, which includes the lines after a malformed header, even a well-formed
    // entry is kept as passive text.
    if (current_ != NoSection && !line.holdsNul && ProfileSyntax::parseEntryName(trimmed, name)) {
        addEntry(name, line);
    } else {
        addPassive(line);
    }
}

void ProfileParser::addHeader(std::string_view trimmed, const TextLine& line) {
    std::string_view name;
    if (ProfileSyntax::parseHeader(trimmed, name) == ProfileSyntax::Header::Malformed) {
        // Drained while current_ still names the section these entries belong to; the malformed
        // header then ends that section.
        addPendingLines();
        current_ = NoSection;
        appendPassive(line);
        return;
    }
    const std::uint64_t hash = CaseFold::hash(name);
    // The hash rules out most other names cheaply; the comparison settles collisions. current_
    // does not change here, so the queue need not be drained.
    if (current_ != NoSection && hash == currentHash_ &&
        CaseFold::equal(document_.sectionName(document_.sections_[current_]), name)) {
        // A header that repeats the section it is in changes nothing for lookups: it joins the
        // run of passive lines, so that a file of repeated headers costs no record per header.
        addPassive(line);
        return;
    }
    addPendingLines();
    addHeaderRecord(name, hash, line);
}

void ProfileParser::addHeaderRecord(std::string_view name, std::uint64_t hash,
                                    const TextLine& line) {
    const auto header = static_cast<std::uint32_t>(document_.records_.size());
    // The section is not known yet, because addSection() needs this record's index first; it is
    // filled in at the end.
    document_.records_.push_back(Record{line.start, ProfileDocument::Header, line.ending, 0, 0,
                                        static_cast<std::uint32_t>(line.length), NoSection});
    currentHash_ = hash;
    current_ = document_.findSection(name, hash);
    if (current_ == NoSection) {
        // Reached when one more section than SectionsBeforeReserve is about to be added; a file
        // with no more than that never reserves the index.
        if (document_.sections_.size() == SectionsBeforeReserve) {
            document_.sectionIndex_.reserve(sectionsExpected_);
        }
        current_ = document_.addSection(name, header, hash);
    } else {
        linkRepeatedHeader(header);
    }
    document_.records_[header].section = current_;
}

void ProfileParser::linkRepeatedHeader(std::uint32_t header) {
    // A repeated header continues the section (F4); the listing visits its headers in order.
    if (lastHeaders_.size() <= current_) {
        // Sized by capacity rather than by current_, so that it seldom grows; new slots hold
        // NoRecord, meaning that no repeat was seen yet.
        lastHeaders_.resize(document_.sections_.capacity(), NoRecord);
    }
    std::uint32_t& latest = lastHeaders_[current_];
    // Each link runs from the previous header of the section to this one: headers at records 0, 4
    // and 9 give {0, 4} and {4, 9}.
    document_.repeatedHeaders_.push_back(
        {latest == NoRecord ? document_.sections_[current_].header : latest, header});
    latest = header;
}

void ProfileParser::addEntry(std::string_view name, const TextLine& line) {
    // Seeding with the section's hash keeps equal names in different sections apart in the index.
    const std::uint64_t hash = CaseFold::hash(name, currentHash_);
    document_.entryIndex_.prefetch(hash);
    if (pending_.push(PendingLine{line, true, hash, name}, true)) {
        addPendingLines();
    }
}

// With entries waiting, a passive line must queue behind them, or its record would come before
// theirs and break file order.
void ProfileParser::addPassive(const TextLine& line) {
    if (pending_.empty()) {
        appendPassive(line);
        return;
    }
    TextLine& last = pending_.back().text;
    // The joined length takes in the inner line ending but not the last. A line at 10 of length 5
    // with a two-byte ending stops at 17; a line of length 4 there gives 17 + 4 - 10 = 11.
    const std::size_t joined = line.start + line.length - last.start;
    if (!pending_.back().entry && endOf(last) == line.start && joined <= UINT32_MAX) {
        last.length = joined;
        last.ending = line.ending;
        return;
    }
    if (pending_.push(PendingLine{line, false, 0, {}}, false)) {
        addPendingLines();
    }
}

void ProfileParser::appendPassive(const TextLine& line) {
    std::vector<Record>& records = document_.records_;
    if (!records.empty()) {
        Record& last = records.back();
        const std::size_t joined = line.start + line.length - last.offset;
        // Only text that directly follows the record may extend it, and the sum must fit the
        // record's 32-bit length.
        if (last.kind == ProfileDocument::Passive && !last.added &&
            document_.recordEnd(last) == line.start && joined <= UINT32_MAX) {
            last.length = static_cast<std::uint32_t>(joined);
            last.ending = line.ending;
            return;
        }
    }
    records.push_back(Record{line.start, ProfileDocument::Passive, line.ending, 0, 0,
                             static_cast<std::uint32_t>(line.length), NoSection});
}

void ProfileParser::addPendingLines() {
    pending_.drain([this](const PendingLine& pending) {
        if (pending.entry) {
            addPendingEntry(pending);
        } else {
            // Goes straight to the records; addPassive() could push into the queue being drained.
            appendPassive(pending.text);
        }
    });
}

void ProfileParser::addPendingEntry(const PendingLine& entry) {
    std::vector<Record>& records = document_.records_;
    const auto record = static_cast<std::uint32_t>(records.size());
    // The index is given the position the new record is about to take, so on None the entry must
    // be the very next record pushed. The callback confirms section and name, since equal hashes
    // prove neither.
    const std::uint32_t first =
        document_.entryIndex_.findOrInsert(entry.hash, record, [&](std::uint32_t other) {
            return records[other].section == current_ &&
                   ProfileSyntax::matchEntry(document_.recordText(other), entry.name) !=
                       std::string_view::npos;
        });
    ProfileDocument::Section& section = document_.sections_[current_];
    if (first == NameIndex::None) {
        records.push_back(Record{entry.text.start, ProfileDocument::Entry, entry.text.ending, 0, 0,
                                 static_cast<std::uint32_t>(entry.text.length), current_});
        section.anchor = record;
        section.anchorSplit = ProfileDocument::WholeRecord;
        return;
    }
    // A later copy of an entry is kept, unread, inside a run (F6); new entries still go after it
    // (W3), and the entry's removal takes this copy away too (W4).
    records[first].duplicated = 1;
    appendPassive(entry.text);
    // Read after the append, which may have extended the last record or pushed a new one.
    section.anchor = static_cast<std::uint32_t>(records.size() - 1);
    // The run may go on growing past this copy, so the split marks where the copy ends within it:
    // a run from 100 and a copy ending at 129 give 29.
    section.anchorSplit = static_cast<std::uint32_t>(endOf(entry.text) - records.back().offset);
}

void ProfileParser::finish(const LineScanner& scanner) {
    if (scanner.firstEnding() != LineScanner::NoEnding) {
        document_.newline_ = scanner.firstEnding();
    }
    const auto parsed = static_cast<std::uint32_t>(document_.records_.size());
    document_.parsed_ = parsed;
    // Without records there is no first or last one to name, and parsed - 1 would wrap around.
    if (parsed > 0) {
        document_.head_ = 0;
        document_.tail_ = parsed - 1;
    }
    // Made in the order of the later headers; looked up by the earlier ones.
    std::vector<ProfileDocument::HeaderLink>& repeated = document_.repeatedHeaders_;
    // Headers A, B, C, B, A at records 0 to 4 make {1, 3} before {0, 4}; sorting puts {0, 4}
    // first.
    std::sort(repeated.begin(), repeated.end());
    repeated.shrink_to_fit();
}

} // namespace vos
