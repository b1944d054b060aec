/*
 * Keeps a profile's text as a chain of records, each a line or a run of passive lines that lies in
 * the original text or in added_. Lookups go through two hash indexes and confirm each candidate
 * against its record's text. Edits append new text to added_, repoint, link or remove records, and
 * keep serializedSize_ in step; write() then follows the chain from head_ and puts the pieces
 * together. A section's id is the number of its first header record, and its anchor is the place
 * after which a new entry goes.
 */
#include "quellon/profile/detail/ProfileDocument.hpp"

#include "quellon/profile/detail/ProfileParser.hpp"
#include "quellon/profile/detail/ProfileSyntax.hpp"
#include "quellon/runtime/CaseFold.hpp"
#include "quellon/runtime/ProfileName.hpp"

#include <algorithm>
#include <cstring>

namespace vos {

namespace {

/// The bytes of a line ending as a record holds it.
std::string_view endingBytes(std::uint64_t ending) {
    return LineScanner::bytesOf(static_cast<LineScanner::Ending>(ending));
}

/// Copies bytes to out; answers the new end of out.
char* copyBytes(char* out, std::string_view bytes) {
    std::memcpy(out, bytes.data(), bytes.size());
    return out + bytes.size();
}

/// True for a trimmed header line with nothing after its "]" (no comment).
bool isBareHeader(std::string_view trimmed) {
    return ProfileName::trim(trimmed.substr(trimmed.find(']') + 1)).empty();
}

} // namespace

// Both index callbacks capture this, so the document must stay at its address for life. The parser
// works on this object before the constructor ends, and unended_ is read from the tail_ it leaves.
ProfileDocument::ProfileDocument(std::unique_ptr<char[]> text, std::size_t size)
    : text_(std::move(text))
    , records_(text_.get())
    , sectionIndex_([this](std::uint32_t section) { return sectionHash(section); })
    , entryIndex_([this](std::uint32_t record) {
        return entryHash(records_.section(record), entryNameOf(record));
    })
    , serializedSize_(size) {
    ProfileParser(*this, size).parse();
    unended_ = tail_ != NoRecord && records_.get(tail_).ending == LineScanner::NoEnding;
}

std::optional<std::string_view> ProfileDocument::value(std::string_view section,
                                                       std::string_view entry) const {
    const std::uint64_t sectionHash = CaseFold::hash(section);
    const std::uint64_t hash = CaseFold::hash(entry, sectionHash);
    // The entry's slot is fetched while the section is looked up, and the entry is looked up
    // under a candidate section before the section's header line confirms the candidate: the
    // header line and the entry's line come from memory together.
    entryIndex_.prefetch(hash);
    std::uint32_t record = NoRecord;
    std::size_t valueStart = 0;
    static_cast<void>(sectionIndex_.find(sectionHash, [&](std::uint32_t candidate) {
        const std::string_view header = recordSpan(candidate);
        __builtin_prefetch(header.data());
        const std::uint32_t found = findEntry(candidate, entry, hash, valueStart);
        // found and valueStart may already be set when the header turns out to name another
        // section; record takes found only on a match, and valueStart is read only when record is
        // set.
        if (!ProfileSyntax::headerNames(header, section)) {
            return false;
        }
        record = found;
        return true;
    }));
    if (record == NoRecord) {
        return std::nullopt;
    }
    return ProfileSyntax::decodeValue(recordText(record).substr(valueStart));
}

bool ProfileDocument::hasSection(std::string_view section) const {
    return findSection(section) != NoSection;
}

bool ProfileDocument::set(std::string_view section, std::string_view entry,
                          std::string_view value) {
    std::uint32_t id = findSection(section);
    if (id == NoSection) {
        id = appendSection(section);
    }
    const std::uint32_t record = findEntry(id, entry);
    if (record == NoRecord) {
        appendEntry(id, entry, value);
    } else {
        const std::string_view old = recordText(record);
        if (ProfileSyntax::entryValue(old) == value) {
            return false;
        }
        replaceValue(record, value);
    }
    modified_ = true;
    return true;
}

bool ProfileDocument::remove(std::string_view section, std::string_view entry) {
    const std::uint32_t id = findSection(section);
    const std::uint32_t found = id == NoSection ? NoRecord : findEntry(id, entry);
    if (found == NoRecord) {
        return false;
    }
    // The section's anchor is fixed before its entry goes: it stays where new entries went so far.
    static_cast<void>(anchorOf(id));
    // Index and layouts_ are updated while the record still holds its section and text; its length
    // and ending are copied out before it goes, too. Removing "x=1" with a CR LF ending takes 3 +
    // 2 = 5 bytes off the size.
    entryIndex_.erase(entryHash(id, entry), found);
    layouts_.removed(id, recordText(found));
    const Record record = records_.get(found);
    records_.remove(found);
    serializedSize_ -= record.length + endingBytes(record.ending).size();
    abandoned_ += record.added ? record.length : 0;
    if (isDuplicated(found)) {
        // The copies in the runs are left out when the file is written; until then the size
        // counter still counts them.
        removedDuplicates_.insert(duplicateKey(id, entry));
    }
    modified_ = true;
    return true;
}

bool ProfileDocument::removeSection(std::string_view name) {
    const std::uint32_t id = findSection(name);
    if (id == NoSection || !holdsOnlyBlankLines(id)) {
        return false;
    }
    std::vector<std::uint32_t> gone;
    for (std::uint32_t header = id; header != NoRecord; header = nextHeader(header)) {
        gone.push_back(header);
    }
    forEachRecordOf(id, [&](std::uint32_t record) { gone.push_back(record); });
    sectionIndex_.erase(sectionHash(id), id);
    for (const std::uint32_t record : gone) {
        // The walk can also pass records removed earlier; their bytes have left the size already
        // and must not be taken off twice.
        if (records_.kind(record) != Removed) {
            const Record held = records_.get(record);
            serializedSize_ -= held.length + endingBytes(held.ending).size();
            abandoned_ += held.added ? held.length : 0;
            records_.remove(record);
        }
    }
    anchors_.erase(id);
    if (serializedSize_ == prefix_) {
        // Emptied of every line, the file is a new one: its lines end with line endings.
        unended_ = false;
    }
    modified_ = true;
    return true;
}

bool ProfileDocument::holdsOnlyBlankLines(std::uint32_t section) const {
    for (std::uint32_t header = section; header != NoRecord; header = nextHeader(header)) {
        if (!isBareHeader(ProfileName::trim(recordText(header)))) {
            return false;
        }
    }
    // The walk is not cut short, so blank stays false once a record has failed, and later ones are
    // not examined. An entry still present fails, as does a run with a comment; removed records do
    // not count.
    bool blank = true;
    forEachRecordOf(section, [&](std::uint32_t record) {
        const Kind kind = records_.kind(record);
        if (blank && kind != Removed) {
            blank = kind == Passive && isBlankRun(record, section);
        }
    });
    return blank;
}

bool ProfileDocument::isBlankRun(std::uint32_t record, std::uint32_t section) const {
    RunLines lines(recordText(record));
    for (RunLines::Line line{}; lines.next(line);) {
        // isRemovedCopy() may clear the section it is given, so each line gets a fresh copy.
        // Besides empty lines, copies of removed entries and bare repeats of the section's own
        // header pass; a comment does not.
        std::uint32_t owner = section;
        const std::string_view text = ProfileName::trim(line.text);
        if (!text.empty() && !isRemovedCopy(text, owner) &&
            !(isOwnHeader(text, section) && isBareHeader(text))) {
            return false;
        }
    }
    return true;
}

void ProfileDocument::write(const std::function<void(std::string_view)>& put) const {
    put({text_.get(), prefix_});
    // The ending of the last line given out waits until something follows it: a file that had
    // no final line ending leaves it out at the end (W3).
    std::string_view pending;
    // For the lines a and b, both with endings, this puts a, then a's ending, then b, and keeps
    // b's ending in pending for the last step to decide.
    const std::function<void(std::string_view, std::string_view)> putLine =
        [&](std::string_view text, std::string_view ending) {
            if (!pending.empty()) {
                put(pending);
            }
            if (!text.empty()) {
                put(text);
            }
            pending = ending;
        };
    // Unchanged records that follow each other in the original text go as one piece; the
    // ending of the last of them is held back like any other last ending.
    std::size_t runStart = 0;
    std::size_t runEnd = 0;
    std::size_t runEnding = 0;
    const auto putRun = [&] {
        if (runEnd > runStart) {
            const char* start = text_.get() + runStart;
            // Records at offsets 0 and 4, each with 3 bytes of text and a 1-byte ending, merge
            // into a run from 0 to 8: 7 bytes go out and the last ending is held back.
            const std::size_t length = runEnd - runStart - runEnding;
            putLine({start, length}, {start + length, runEnding});
        }
        runStart = runEnd = runEnding = 0;
    };
    std::uint32_t section = NoSection;
    for (std::uint32_t at = head_; at != NoRecord; at = next(at)) {
        const Record record = records_.get(at);
        if (record.kind == Removed) {
            continue;
        }
        // writeRun() needs the section to tell removed copies; it may clear it at a malformed
        // header, and the next header record sets it again.
        if (record.kind == Header) {
            section = record.section;
        }
        const bool filtered = record.kind == Passive && !removedDuplicates_.empty();
        // A record joins the run only when it starts exactly where the run ends. An added record,
        // or the gap a removed one left, closes the run.
        if (!filtered && !record.added && record.offset == runEnd) {
            runEnd = recordEnd(record);
            runEnding = endingBytes(record.ending).size();
            continue;
        }
        putRun();
        if (filtered) {
            writeRun(at, section, putLine);
        } else if (record.added) {
            putLine({added_.data() + record.offset, record.length}, endingBytes(record.ending));
        } else {
            runStart = record.offset;
            runEnd = recordEnd(record);
            runEnding = endingBytes(record.ending).size();
        }
    }
    putRun();
    if (!unended_ && !pending.empty()) {
        put(pending);
    }
}

std::unique_ptr<char[]> ProfileDocument::serialize(std::size_t& size) const {
    // This is an upper bound: removed copies inside runs and a last ending held back are counted
    // here but not written, so size is taken from where the writing ended.
    std::size_t bound = prefix_;
    for (std::uint32_t record = head_; record != NoRecord; record = next(record)) {
        if (records_.kind(record) != Removed) {
            const Record held = records_.get(record);
            bound += held.length + endingBytes(held.ending).size();
        }
    }
    auto bytes = std::make_unique_for_overwrite<char[]>(bound == 0 ? 1 : bound);
    char* out = bytes.get();
    write([&](std::string_view piece) { out = copyBytes(out, piece); });
    size = static_cast<std::size_t>(out - bytes.get());
    return bytes;
}

void ProfileDocument::writeRun(
    std::uint32_t record, std::uint32_t& section,
    const std::function<void(std::string_view, std::string_view)>& putLine) const {
    RunLines lines(recordText(record));
    for (RunLines::Line line{}; lines.next(line);) {
        // section is the caller's variable, so a malformed header in this run also keeps lines of
        // the runs after it, up to the next header record, from being taken for copies.
        if (isRemovedCopy(line.text, section)) {
            continue;
        }
        // The run holds no ending after its last line: the record keeps that one.
        putLine(line.text,
                line.ending.empty() ? endingBytes(records_.get(record).ending) : line.ending);
    }
}

bool ProfileDocument::isRemovedCopy(std::string_view line, std::uint32_t& section) const {
    const std::string_view trimmed = ProfileName::trim(line);
    if (ProfileSyntax::isBlankOrComment(trimmed)) {
        return false;
    }
    if (trimmed.front() == '[') {
        // Inside a run, a valid header repeats the section of the run; any other is malformed.
        if (!isOwnHeader(trimmed, section)) {
            section = NoSection;
        }
        return false;
    }
    std::string_view name;
    return section != NoSection && ProfileSyntax::parseEntryName(trimmed, name) &&
           trimmed.find('\0') == std::string_view::npos &&
           removedDuplicates_.contains(duplicateKey(section, name));
}

bool ProfileDocument::isOwnHeader(std::string_view trimmed, std::uint32_t section) const {
    std::string_view name;
    return section != NoSection && !trimmed.empty() && trimmed.front() == '[' &&
           ProfileSyntax::parseHeader(trimmed, name) == ProfileSyntax::Header::Valid &&
           CaseFold::equal(sectionName(section), name);
}

std::size_t ProfileDocument::serializedSizeAfterSet(std::string_view section,
                                                    std::string_view entry,
                                                    std::string_view value) const {
    std::string written;
    ProfileSyntax::appendValue(written, value);
    const std::size_t ending = endingBytes(newline_).size();
    // A line added after a last line without a line ending gives that line one.
    const auto endingAddedAfter = [&](std::uint32_t record) {
        return isUnendedLine(record) ? ending : 0;
    };
    // A file without a final line ending writes a line added at its end without one.
    const std::size_t lastEnding = unended_ ? ending : 0;
    const std::uint32_t id = findSection(section);
    if (id == NoSection) {
        // Take a file of one unended byte, 1-byte endings, and a new section "s" with x=1: 1 + 1
        // for the old line's ending, 3 + 1 for the header, 3 + 1 for the entry, less 1 for the
        // last ending, gives 9.
        const std::size_t entryLine = entry.size() + 1 + written.size() + ending;
        return serializedSize_ + endingAddedAfter(tail_) + section.size() + 2 + ending + entryLine -
               lastEnding;
    }
    const std::uint32_t record = findEntry(id, entry);
    if (record == NoRecord) {
        // newEntryLine() also lays out the line that appendEntry() adds, so the size foretold and
        // the line written follow one layout.
        const std::size_t entryLine = newEntryLine(id, entry, written).size() + ending;
        // An anchor inside a run is split there, after a line ending of the run's own.
        const Anchor anchor = anchorOf(id);
        const bool split = anchor.split != WholeRecord;
        return serializedSize_ + (split ? 0 : endingAddedAfter(anchor.record)) + entryLine -
               (!split && anchor.record == tail_ ? lastEnding : 0);
    }
    const std::string_view old = recordText(record);
    // Only the value part changes: for "x=12", whose value starts at 2, and a new value of 3
    // bytes, the size changes by -4 + 2 + 3 = +1.
    return serializedSize_ - old.size() + ProfileSyntax::valueStart(old) + written.size();
}

std::size_t ProfileDocument::recordEnd(const Record& record) const {
    return record.offset + record.length + endingBytes(record.ending).size();
}

std::string_view ProfileDocument::entryNameOf(std::uint32_t record) const {
    return ProfileSyntax::entryName(recordText(record));
}

std::uint32_t ProfileDocument::findSection(std::string_view name, std::uint64_t hash) const {
    const std::uint32_t id = sectionIndex_.find(hash, [&](std::uint32_t candidate) {
        return ProfileSyntax::headerNames(recordSpan(candidate), name);
    });
    return id == NameIndex::None ? NoSection : id;
}

std::uint32_t ProfileDocument::findEntry(std::uint32_t section, std::string_view name,
                                         std::uint64_t hash, std::size_t& valueStart) const {
    const std::uint32_t record = entryIndex_.find(hash, [&](std::uint32_t candidate) {
        // The section number is compared first, which spares reading the line of an entry
        // elsewhere. valueStart is written for each candidate that gets past this and means
        // something only when a record is found.
        if (records_.section(candidate) != section) {
            return false;
        }
        valueStart = ProfileSyntax::matchEntry(recordSpan(candidate), name);
        return valueStart != std::string_view::npos;
    });
    return record == NameIndex::None ? NoRecord : record;
}

std::string ProfileDocument::duplicateKey(std::uint32_t section, std::string_view name) {
    // The section's number goes in as raw bytes of fixed length, so no section and name can run
    // together into the key of another pair.
    std::string key(reinterpret_cast<const char*>(&section), sizeof section);
    for (const char c : name) {
        key += CaseFold::lower(c);
    }
    return key;
}

std::uint32_t ProfileDocument::next(std::uint32_t record) const {
    // Parsed records follow each other by number and need no stored link; insertedAfter_ holds the
    // exceptions, and records from parsed_ on keep their successor in linkedNext_. With parsed_ at
    // 5 and record 5 linked after 2, the chain runs 0, 1, 2, 5, 3, 4.
    if (record >= parsed_) {
        return linkedNext_[record - parsed_];
    }
    if (!insertedAfter_.empty()) {
        const auto inserted = insertedAfter_.find(record);
        if (inserted != insertedAfter_.end()) {
            return inserted->second;
        }
    }
    return record + 1 < parsed_ ? record + 1 : NoRecord;
}

std::uint32_t ProfileDocument::nextHeader(std::uint32_t header) const {
    if (continuedHeaders_.empty()) {
        return NoRecord;
    }
    const std::uint32_t section = records_.section(header);
    // continuedHeaders_ must be sorted by section, then header. With headers 7 and 12 continuing
    // section 0, this answers 7 from 0, 12 from 7 and NoRecord from 12.
    const auto after = std::upper_bound(continuedHeaders_.begin(), continuedHeaders_.end(),
                                        HeaderLink{section, header});
    return after == continuedHeaders_.end() || after->section != section ? NoRecord : after->header;
}

void ProfileDocument::link(std::uint32_t after, std::uint32_t record) {
    // The new record takes over its predecessor's successor before the predecessor is pointed at
    // it; the other way round, the record would follow itself. Its slot in linkedNext_ must exist
    // already.
    linkedNext_[record - parsed_] = after == NoRecord ? head_ : next(after);
    if (after == NoRecord) {
        head_ = record;
    } else if (after >= parsed_) {
        linkedNext_[after - parsed_] = record;
    } else {
        insertedAfter_[after] = record;
    }
    if (after == tail_ || tail_ == NoRecord) {
        tail_ = record;
    }
}

void ProfileDocument::splitRun(std::uint32_t record, std::size_t split) {
    Record run = records_.get(record);
    // A split at the end leaves nothing to cut off: the run's last line has its ending in the
    // record, not in the text.
    if (split >= run.length) {
        return;
    }
    const char* text = recordText(record).data();
    // split lies just past a line ending, whose bytes now leave the run's text and are kept as its
    // record's ending. A run of "a", CR LF and "b" split at 3 becomes "a" with CrLf and "b" with
    // the run's former ending, so the size written stays the same.
    const Ending ending = text[split - 1] == '\r'                   ? LineScanner::Cr
                          : (split >= 2 && text[split - 2] == '\r') ? LineScanner::CrLf
                                                                    : LineScanner::Lf;
    Record rest = run;
    rest.offset = run.offset + split;
    rest.length = static_cast<std::uint32_t>(run.length - split);
    run.length = static_cast<std::uint32_t>(split - endingBytes(ending).size());
    run.ending = ending;
    records_.set(record, run);
    const std::uint32_t restRecord = records_.add(rest);
    linkedNext_.push_back(NoRecord);
    link(record, restRecord);
}

// The append may move added_, so head must not point into it: replaceValue() passes a copy,
// endLastRecord() only original text.
std::size_t ProfileDocument::appendText(std::string_view head, const std::string_view* value) {
    // Reserved whole, so that a long value is copied once, straight into place.
    added_.reserve(added_.size() + head.size() + (value ? value->size() + 2 : 0));
    const std::size_t start = added_.size();
    added_ += head;
    if (value) {
        ProfileSyntax::appendValue(added_, *value);
    }
    return start;
}

void ProfileDocument::replaceValue(std::uint32_t record, std::string_view value) {
    const std::string_view old = recordText(record);
    // The kept part of the line may lie in added_ itself, which the append may move.
    const std::string head(old.substr(0, ProfileSyntax::valueStart(old)));
    Record held = records_.get(record);
    const std::size_t start = appendText(head, &value);
    // The ending is untouched, so only the line's length counts: "x=1" turned into "x=200" adds 2.
    // The record keeps its number, so index and chain stay valid.
    serializedSize_ = serializedSize_ - held.length + (added_.size() - start);
    abandoned_ += held.added ? held.length : 0;
    held.offset = start;
    held.length = static_cast<std::uint32_t>(added_.size() - start);
    held.added = true;
    records_.set(record, held);
}

std::uint32_t ProfileDocument::insertRecord(std::uint32_t after, std::string_view head,
                                            const std::string_view* value, Kind kind,
                                            std::uint32_t section) {
    // A line cannot follow one without an ending; giving it one may split a run, so after may
    // become another record.
    if (isUnendedLine(after)) {
        after = endLastRecord(after);
    }
    const std::size_t start = appendText(head, value);
    const auto length = static_cast<std::uint32_t>(added_.size() - start);
    const std::uint32_t record = records_.add(Record{start, length, section, kind, newline_, true});
    // linkedNext_ grows in step with records_, which keeps a record's slot at its number less
    // parsed_.
    linkedNext_.push_back(NoRecord);
    serializedSize_ += length + endingBytes(newline_).size();
    link(after, record);
    return record;
}

std::uint32_t ProfileDocument::endLastRecord(std::uint32_t record) {
    if (records_.kind(record) == Passive) {
        // Only the run's last line is copied, not the whole run.
        const std::string_view run = recordText(record);
        // In a run of the lines a, b and c with no final ending, a and b stay where they are and c
        // becomes a record of its own, which takes the ending.
        const std::size_t lastBreak = run.find_last_of("\r\n");
        if (lastBreak != std::string_view::npos && lastBreak + 1 < run.size()) {
            splitRun(record, lastBreak + 1);
            record = next(record);
        }
    }
    Record held = records_.get(record);
    if (!held.added) {
        // The old last line gets a line ending; copied, so that its bytes stay together.
        held.offset = appendText(recordText(record), nullptr);
        held.added = true;
    }
    held.ending = newline_;
    records_.set(record, held);
    serializedSize_ += endingBytes(newline_).size();
    return record;
}

bool ProfileDocument::isUnendedLine(std::uint32_t record) const {
    return record != NoRecord && records_.kind(record) != Removed &&
           records_.get(record).ending == LineScanner::NoEnding;
}

std::uint32_t ProfileDocument::appendSection(std::string_view name) {
    std::string header(1, '[');
    header += name;
    header += ']';
    const std::uint32_t section = insertRecord(tail_, header, nullptr, Header, NoSection);
    // A new section's id is its header's own record number, known only once the record exists, so
    // it is filled in afterwards.
    Record held = records_.get(section);
    held.section = section;
    records_.set(section, held);
    sectionIndex_.insert(CaseFold::hash(name), section);
    return section;
}

std::string ProfileDocument::newEntryLine(std::uint32_t section, std::string_view name,
                                          std::string_view written) const {
    return layouts_.newLine(section, name, written, [&](auto visit) {
        forEachRecordOf(section, [&](std::uint32_t record) {
            if (records_.kind(record) == Entry) {
                visit(recordText(record));
            }
        });
    });
}

void ProfileDocument::appendEntry(std::uint32_t section, std::string_view name,
                                  std::string_view value) {
    const std::string head = newEntryLine(section, name, {});
    const Anchor anchor = anchorOf(section);
    if (anchor.split != WholeRecord) {
        // After the split the run ends with its last entry line, so the new line goes between it
        // and the comments or blank lines that followed.
        splitRun(anchor.record, anchor.split);
    }
    const std::uint32_t record = insertRecord(anchor.record, head, &value, Entry, section);
    layouts_.added(section, recordText(record));
    // The old anchor's split would be stale, as the run was cut there; the new entry is now the
    // section's last.
    anchors_[section] = Anchor{record, WholeRecord};
    entryIndex_.insert(entryHash(section, name), record);
}

ProfileDocument::Anchor ProfileDocument::anchorOf(std::uint32_t section) const {
    // Anchors are kept once found, although the method is const; remove() relies on this to hold a
    // place whose entry is about to go.
    const auto known = anchors_.find(section);
    if (known != anchors_.end()) {
        return known->second;
    }
    const Anchor anchor = findAnchor(section);
    anchors_.emplace(section, anchor);
    return anchor;
}

ProfileDocument::Anchor ProfileDocument::findAnchor(std::uint32_t section) const {
    // A section without entry lines takes new ones right after its first header. Later finds
    // replace earlier ones, also across repeated headers: for [a], x, [b], [a], y the anchor is y.
    Anchor anchor{section, WholeRecord};
    for (std::uint32_t header = section; header != NoRecord; header = nextHeader(header)) {
        bool lost = false; // past a malformed header: the lines up to the next header are no one's
        for (std::uint32_t record = next(header);
             !lost && record != NoRecord && records_.kind(record) != Header;
             record = next(record)) {
            const Kind kind = records_.kind(record);
            if (kind == Entry) {
                anchor = Anchor{record, WholeRecord};
            } else if (kind == Passive) {
                // lost ends the walk of this block after the run; entry lines before the malformed
                // header still count.
                const std::uint32_t split = lastEntryLineIn(record, section, lost);
                anchor = split == WholeRecord ? anchor : Anchor{record, split};
            }
        }
    }
    return anchor;
}

std::uint32_t ProfileDocument::lastEntryLineIn(std::uint32_t run, std::uint32_t section,
                                               bool& lost) const {
    // Inside a section, every entry line in a run is a later copy of an entry (F6): the parser
    // sets the anchor after it. Lines after a malformed header belong to no section.
    const std::string_view text = recordText(run);
    std::uint32_t split = WholeRecord;
    RunLines lines(text);
    for (RunLines::Line line{}; lines.next(line);) {
        const std::string_view trimmed = ProfileName::trim(line.text);
        std::string_view name;
        if (ProfileSyntax::isBlankOrComment(trimmed)) {
            continue;
        }
        if (trimmed.front() == '[') {
            if (!isOwnHeader(trimmed, section)) {
                lost = true;
                break;
            }
        } else if (line.text.find('\0') == std::string_view::npos &&
                   ProfileSyntax::parseEntryName(trimmed, name)) {
            // line.text points into text, so the difference is its offset. For "x=2", a 1-byte
            // ending and then a comment, split is 3 + 1 = 4, where the comment starts.
            const auto lineStart = static_cast<std::size_t>(line.text.data() - text.data());
            split = static_cast<std::uint32_t>(lineStart + line.text.size() + line.ending.size());
        }
    }
    return split;
}

} // namespace vos
