/*
 * Looks up, edits and writes back a profile held as its original bytes plus a list of records,
 * where one record is a header, an entry or a run of passive lines. Lookups go through a section
 * index and an entry index to a record. Edits put new text at the end of added_ and link new
 * records into the list, while removals just mark records, so record numbers stay valid.
 * serialize() walks the list from head_ and copies untouched stretches straight from the original
 * text. Edits also adjust serializedSize_, which must stay in step with the records.
 */
#include "profile/detail/ProfileDocument.hpp"

#include "profile/detail/ProfileParser.hpp"
#include "profile/detail/ProfileSyntax.hpp"
#include "runtime/CaseFold.hpp"
#include "runtime/ProfileName.hpp"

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
    // "[a]" is bare and "[a] ; note" is not, so removing a section does not lose a comment on its
    // header.
    return ProfileName::trim(trimmed.substr(trimmed.find(']') + 1)).empty();
}

} // namespace

ProfileDocument::ProfileDocument(std::unique_ptr<char[]> text, std::size_t size)
    : text_(std::move(text))
    , serializedSize_(size) {
    ProfileParser(*this, size).parse();
    // Remembered from loading, because insertRecord() may give the last line an ending later. An
    // empty file has no tail and counts as ended.
    unended_ = tail_ != NoRecord && records_[tail_].ending == LineScanner::NoEnding;
}

std::optional<std::string_view> ProfileDocument::value(std::string_view section,
                                                       std::string_view entry) const {
    const std::uint64_t sectionHash = CaseFold::hash(section);
    // The entry hash is seeded with the hash of the section's name, not with its id, so it is
    // known before the section has been found.
    const std::uint64_t hash = CaseFold::hash(entry, sectionHash);
    // The entry's slot is fetched while the section is looked up.
    entryIndex_.prefetch(hash);
    const std::uint32_t id = findSection(section, sectionHash);
    std::size_t valueStart = 0;
    const std::uint32_t record =
        id == NoSection ? NoRecord : findEntry(id, entry, hash, valueStart);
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
        // Values are compared without their quotes: setting 5 where the line reads Key="5" changes
        // nothing and keeps the quotes.
        if (ProfileSyntax::entryValue(old) == value) {
            return false;
        }
        // Everything before the value is kept: "Key = 5" set to 7 keeps the six bytes "Key = " and
        // becomes "Key = 7". The text is built in a string of its own because old may point into
        // added_, which replaceText() extends.
        std::string text(old.substr(0, ProfileSyntax::valueStart(old)));
        ProfileSyntax::appendValue(text, value);
        replaceText(record, text);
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
    entryIndex_.erase(entryHash(id, entry), found);
    layouts_.removed(id, recordText(found));
    // The record stays in the list, so a section whose anchor it is can still insert after it.
    records_[found].kind = Removed;
    serializedSize_ -= records_[found].length + endingBytes(records_[found].ending).size();
    if (records_[found].duplicated) {
        // The copies in the runs are left out when the file is written; until then the size
        // counter still counts them.
        removedDuplicates_.insert(duplicateKey(id, entry));
    }
    modified_ = true;
    return true;
}

bool ProfileDocument::removeSection(std::string_view name) {
    const std::uint32_t id = findSection(name);
    // A section with a live entry, a comment or other text is left alone.
    if (id == NoSection || !holdsOnlyBlankLines(id)) {
        return false;
    }
    std::vector<std::uint32_t> gone;
    for (std::uint32_t header = sections_[id].header; header != NoRecord;
         header = nextHeader(header)) {
        gone.push_back(header);
    }
    forEachRecordOf(id, [&](std::uint32_t record) { gone.push_back(record); });
    for (const std::uint32_t record : gone) {
        // The walk can meet records that remove() has already taken off the size; they must not be
        // subtracted twice.
        if (records_[record].kind != Removed) {
            serializedSize_ -=
                records_[record].length + endingBytes(records_[record].ending).size();
            records_[record].kind = Removed;
        }
    }
    // The section keeps its place in sections_, since ids are positions there. With its name out
    // of the index, a later set() appends a new section of that name under a new id.
    sectionIndex_.erase(sectionHash(id), id);
    sections_[id].header = NoRecord;
    if (serializedSize_ == prefix_) {
        // Emptied of every line, the file is a new one: its lines end with line endings.
        unended_ = false;
    }
    modified_ = true;
    return true;
}

bool ProfileDocument::holdsOnlyBlankLines(std::uint32_t section) const {
    for (std::uint32_t header = sections_[section].header; header != NoRecord;
         header = nextHeader(header)) {
        if (!isBareHeader(ProfileName::trim(recordText(header)))) {
            return false;
        }
    }
    bool blank = true;
    forEachRecordOf(section, [&](std::uint32_t record) {
        const std::uint64_t kind = records_[record].kind;
        // The walk does not stop at the first failure, so blank is tested first; otherwise a later
        // blank run would turn the answer back to true.
        if (blank && kind != Removed) {
            blank = kind == Passive && isBlankRun(record, section);
        }
    });
    return blank;
}

bool ProfileDocument::isBlankRun(std::uint32_t record, std::uint32_t section) const {
    RunLines lines(recordText(record));
    for (RunLines::Line line{}; lines.next(line);) {
        // isRemovedCopy() overwrites the section it is given when it meets a foreign header, so it
        // works on a copy.
        std::uint32_t owner = section;
        const std::string_view text = ProfileName::trim(line.text);
        // Three kinds of line count as blank: empty ones, copies of removed entries, and bare
        // repeats of the section's own header. They disappear together with the section.
        if (!text.empty() && !isRemovedCopy(text, owner) &&
            !(isOwnHeader(text, section) && isBareHeader(text))) {
            return false;
        }
    }
    return true;
}

std::unique_ptr<char[]> ProfileDocument::serialize(std::size_t& size) const {
    // This is an upper bound: copies that copyRun() leaves out are counted, and so is a final
    // ending that may be dropped.
    std::size_t bound = prefix_;
    for (std::uint32_t record = head_; record != NoRecord; record = next(record)) {
        if (records_[record].kind != Removed) {
            bound += records_[record].length + endingBytes(records_[record].ending).size();
        }
    }
    auto bytes = std::make_unique_for_overwrite<char[]>(bound == 0 ? 1 : bound);
    char* out = bytes.get();
    std::memcpy(out, text_.get(), prefix_);
    out += prefix_;
    // Unchanged records that follow each other in the original text are copied as one run.
    std::size_t runStart = 0;
    std::size_t runEnd = 0;
    std::uint32_t section = NoSection;
    // Bytes of the ending of the last line written, which a file without a final one leaves out.
    std::size_t lastEnding = 0;
    for (std::uint32_t at = head_; at != NoRecord; at = next(at)) {
        const Record& record = records_[at];
        if (record.kind == Removed) {
            continue;
        }
        if (record.kind == Header) {
            // copyRun() needs the section that a passive run lies in, to match its lines against
            // the removed entries.
            section = record.section;
        }
        const bool filtered = record.kind == Passive && !removedDuplicates_.empty();
        // For a filtered run copyRun() sets lastEnding itself, as the run's last line may be left
        // out.
        if (!filtered) {
            lastEnding = endingBytes(record.ending).size();
        }
        // With records at 0 to 10, 10 to 18 and 18 to 30 and the middle one removed, the first
        // extends the run to 10. The third starts at 18, not 10, so bytes 0 to 10 are copied and a
        // new run begins at 18.
        if (!filtered && !record.added && record.offset == runEnd) {
            runEnd = recordEnd(record);
            continue;
        }
        std::memcpy(out, text_.get() + runStart, runEnd - runStart);
        out += runEnd - runStart;
        runStart = runEnd = 0;
        if (filtered) {
            out = copyRun(at, section, out, lastEnding);
        } else if (record.added) {
            // added_ holds the text of a line without its ending, which has to be written from the
            // record.
            const std::string_view ending = endingBytes(record.ending);
            std::memcpy(out, added_.data() + record.offset, record.length);
            std::memcpy(out + record.length, ending.data(), ending.size());
            out += record.length + ending.size();
        } else {
            runStart = record.offset;
            runEnd = recordEnd(record);
        }
    }
    std::memcpy(out, text_.get() + runStart, runEnd - runStart);
    out += runEnd - runStart;
    // If the last line written has no ending, lastEnding is 0 and nothing is cut.
    if (unended_) {
        out -= lastEnding;
    }
    size = static_cast<std::size_t>(out - bytes.get());
    return bytes;
}

char* ProfileDocument::copyRun(std::uint32_t record, std::uint32_t& section, char* out,
                               std::size_t& lastEnding) const {
    RunLines lines(recordText(record));
    for (RunLines::Line line{}; lines.next(line);) {
        // section belongs to the caller, so a malformed header in this run also keeps later runs
        // from matching until the next header record.
        if (isRemovedCopy(line.text, section)) {
            continue;
        }
        // The run holds no ending after its last line: the record keeps that one.
        const std::string_view ending =
            line.ending.empty() ? endingBytes(records_[record].ending) : line.ending;
        out = copyBytes(out, line.text);
        out = copyBytes(out, ending);
        lastEnding = ending.size();
    }
    return out;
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
    // A line with a NUL byte anywhere in it is not taken for a copy and stays in the file.
    return section != NoSection && ProfileSyntax::parseEntryName(trimmed, name) &&
           trimmed.find('\0') == std::string_view::npos &&
           removedDuplicates_.contains(duplicateKey(section, name));
}

bool ProfileDocument::isOwnHeader(std::string_view trimmed, std::uint32_t section) const {
    std::string_view name;
    // Names are compared without regard to ASCII case, so "[FONTS]" repeats "[Fonts]".
    return section != NoSection && !trimmed.empty() && trimmed.front() == '[' &&
           ProfileSyntax::parseHeader(trimmed, name) == ProfileSyntax::Header::Valid &&
           CaseFold::equal(sectionName(sections_[section]), name);
}

std::size_t ProfileDocument::serializedSizeAfterSet(std::string_view section,
                                                    std::string_view entry,
                                                    std::string_view value) const {
    std::string written;
    // The value is measured as it would be written, with any quotes that appendValue() adds.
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
        // A new section costs its name, two brackets and an ending, then the entry as name, "="
        // and value. In an empty document with one-byte endings, section "Ab" with k set to 1
        // takes 5 + 4 = 9 bytes.
        const std::size_t entryLine = entry.size() + 1 + written.size() + ending;
        return serializedSize_ + endingAddedAfter(tail_) + section.size() + 2 + ending + entryLine -
               lastEnding;
    }
    const std::uint32_t record = findEntry(id, entry);
    if (record == NoRecord) {
        // The line comes from the same function that appendEntry() uses, so both agree on its
        // layout.
        const std::size_t entryLine = newEntryLine(id, entry, written).size() + ending;
        // An anchor inside a run is split there, after a line ending of the run's own.
        const bool split = sections_[id].anchorSplit != WholeRecord;
        const std::uint32_t anchor = sections_[id].anchor;
        // The final ending is taken off just when the new line would be the last one; after a
        // split, the rest of the run follows it.
        return serializedSize_ + (split ? 0 : endingAddedAfter(anchor)) + entryLine -
               (!split && anchor == tail_ ? lastEnding : 0);
    }
    const std::string_view old = recordText(record);
    // Only the bytes from the value on change: "Key = 5" set to 12 keeps six and writes two, one
    // more than before.
    return serializedSize_ - old.size() + ProfileSyntax::valueStart(old) + written.size();
}

std::string_view ProfileDocument::recordText(std::uint32_t record) const {
    // The view points into text_ or added_, so one into added_ must not be used after added_ has
    // grown.
    const Record& held = records_[record];
    const char* base = held.added ? added_.data() : text_.get();
    return {base + held.offset, held.length};
}

std::size_t ProfileDocument::recordEnd(const Record& record) const {
    // Meaningful only for records in the original text, where the ending's bytes follow the line.
    return record.offset + record.length + endingBytes(record.ending).size();
}

std::uint32_t ProfileDocument::addSection(std::string_view name, std::uint32_t header,
                                          std::uint64_t hash) {
    const auto id = static_cast<std::uint32_t>(sections_.size());
    // The anchor starts at the header, which puts a first entry directly below it. The name's
    // offset is taken before the name is appended.
    sections_.push_back(Section{static_cast<std::uint32_t>(sectionNames_.size()),
                                static_cast<std::uint32_t>(name.size()), header, header,
                                WholeRecord});
    sectionNames_ += name;
    sectionNames_ += '\0';
    sectionIndex_.insert(hash, id);
    return id;
}

std::string_view ProfileDocument::entryNameOf(std::uint32_t record) const {
    return ProfileSyntax::entryName(recordText(record));
}

std::uint32_t ProfileDocument::findSection(std::string_view name, std::uint64_t hash) const {
    const std::uint32_t id = sectionIndex_.find(hash, [&](std::uint32_t candidate) {
        // The index compares only part of the hash, so each candidate's name is confirmed here.
        return CaseFold::equal(sectionName(sections_[candidate]), name);
    });
    return id == NameIndex::None ? NoSection : id;
}

std::uint32_t ProfileDocument::findEntry(std::uint32_t section, std::string_view name,
                                         std::uint64_t hash, std::size_t& valueStart) const {
    const std::uint32_t record = entryIndex_.find(hash, [&](std::uint32_t candidate) {
        // Hashes of entries in different sections can collide, and the same entry name may occur
        // in both, so the section is checked as well.
        if (records_[candidate].section != section) {
            return false;
        }
        // valueStart is also written for candidates that fail, so it means something only when a
        // record is returned.
        valueStart = ProfileSyntax::matchEntry(recordText(candidate), name);
        return valueStart != std::string_view::npos;
    });
    return record == NameIndex::None ? NoRecord : record;
}

std::string ProfileDocument::duplicateKey(std::uint32_t section, std::string_view name) {
    // The id takes a fixed number of bytes, so the name always starts at the same place and two
    // sections cannot share a key.
    std::string key(reinterpret_cast<const char*>(&section), sizeof section);
    for (const char c : name) {
        key += CaseFold::lower(c);
    }
    return key;
}

std::uint32_t ProfileDocument::next(std::uint32_t record) const {
    // Parsed records follow each other by number unless something was inserted behind them; later
    // ones carry an explicit link. With parsed_ at 5 and record 5 inserted after 2, insertedAfter_
    // maps 2 to 5 and linkedNext_[0] is 3, so the walk goes 2, 5, 3.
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
    // The binary search needs repeatedHeaders_ to be sorted by header.
    const auto repeated =
        std::lower_bound(repeatedHeaders_.begin(), repeatedHeaders_.end(), HeaderLink{header, 0});
    return repeated == repeatedHeaders_.end() || repeated->header != header ? NoRecord
                                                                            : repeated->next;
}

void ProfileDocument::link(std::uint32_t after, std::uint32_t record) {
    // The old successor must be read before the link of after is overwritten below, or the rest of
    // the list would be lost.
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
    // A copy, not a reference, because push_back() below may move the records.
    const Record run = records_[record];
    if (split >= run.length) {
        return;
    }
    const char* text = recordText(record).data();
    // split must lie just past a line ending, which is recognised from the bytes before it. For
    // "x\r\ny" and split 3, the byte at 2 is "\n" and the one at 1 is "\r", so the ending is CrLf.
    const Ending ending = text[split - 1] == '\r'                   ? LineScanner::Cr
                          : (split >= 2 && text[split - 2] == '\r') ? LineScanner::CrLf
                                                                    : LineScanner::Lf;
    Record rest = run;
    rest.offset = run.offset + split;
    rest.length = static_cast<std::uint32_t>(run.length - split);
    // The ending moves out of the text into the record. In that example the first part keeps
    // length 1 plus two ending bytes, so the total size is unchanged.
    records_[record].length = static_cast<std::uint32_t>(split - endingBytes(ending).size());
    records_[record].ending = ending;
    const auto restRecord = static_cast<std::uint32_t>(records_.size());
    records_.push_back(rest);
    linkedNext_.push_back(NoRecord);
    // The rest keeps the run's own ending, or lack of one, and link() makes it the tail if the run
    // was.
    link(record, restRecord);
}

void ProfileDocument::replaceText(std::uint32_t record, const std::string& text) {
    Record& held = records_[record];
    // The ending is not touched, so only the text lengths differ. The old text is not reclaimed,
    // even when it lies in added_.
    serializedSize_ = serializedSize_ - held.length + text.size();
    held.offset = added_.size();
    held.length = static_cast<std::uint32_t>(text.size());
    held.added = 1;
    added_ += text;
}

std::uint32_t ProfileDocument::insertRecord(std::uint32_t after, const std::string& text, Kind kind,
                                            std::uint32_t section) {
    // Without this the new line would be joined to the last one. endLastRecord() may split a run,
    // so the record to insert after can change.
    if (isUnendedLine(after)) {
        after = endLastRecord(after);
    }
    const auto record = static_cast<std::uint32_t>(records_.size());
    records_.push_back(Record{added_.size(), kind, newline_, 1, 0,
                              static_cast<std::uint32_t>(text.size()), section});
    // linkedNext_ must grow with every record added after parsing, because it is indexed by record
    // number minus parsed_.
    linkedNext_.push_back(NoRecord);
    added_ += text;
    serializedSize_ += text.size() + endingBytes(newline_).size();
    link(after, record);
    return record;
}

std::uint32_t ProfileDocument::endLastRecord(std::uint32_t record) {
    if (records_[record].kind == Passive) {
        // Only the run's last line is copied, not the whole run.
        const std::size_t lastBreak = recordText(record).find_last_of("\r\n");
        // For "; a\n; b" the last break is at 3, so the run is split at 4 and only "; b" gets
        // copied.
        if (lastBreak != std::string_view::npos && lastBreak + 1 < records_[record].length) {
            splitRun(record, lastBreak + 1);
            record = next(record);
        }
    }
    // The old last line gets a line ending; copy it so that its bytes stay together.
    replaceText(record, std::string(recordText(record)));
    // replaceText() has marked the record as added, so serialize() writes this ending from the
    // record; the original text has no bytes for it.
    records_[record].ending = newline_;
    serializedSize_ += endingBytes(newline_).size();
    return record;
}

bool ProfileDocument::isUnendedLine(std::uint32_t record) const {
    // A removed record writes nothing, so a line inserted after it needs no ending there.
    return record != NoRecord && records_[record].kind != Removed &&
           records_[record].ending == LineScanner::NoEnding;
}

std::uint32_t ProfileDocument::appendSection(std::string_view name) {
    // Taken before the header is inserted, because its record stores the id; addSection() then
    // gives the section that same id.
    const auto id = static_cast<std::uint32_t>(sections_.size());
    std::string header(1, '[');
    header += name;
    header += ']';
    return addSection(name, insertRecord(tail_, header, Header, id), CaseFold::hash(name));
}

std::string ProfileDocument::newEntryLine(std::uint32_t section, std::string_view name,
                                          std::string_view written) const {
    // layouts_ receives a function that walks the section's live entry lines, so it can look at
    // them without a list being built. Removed entries are skipped by their kind.
    return layouts_.newLine(section, name, written, [&](auto visit) {
        forEachRecordOf(section, [&](std::uint32_t record) {
            if (records_[record].kind == Entry) {
                visit(recordText(record));
            }
        });
    });
}

void ProfileDocument::appendEntry(std::uint32_t section, std::string_view name,
                                  std::string_view value) {
    std::string written;
    ProfileSyntax::appendValue(written, value);
    const std::string text = newEntryLine(section, name, written);
    layouts_.added(section, text);
    const std::uint32_t anchor = sections_[section].anchor;
    if (sections_[section].anchorSplit != WholeRecord) {
        // The entry belongs in the middle of the anchor's run, so the run is cut in two and the
        // entry goes between the halves.
        splitRun(anchor, sections_[section].anchorSplit);
    }
    const std::uint32_t record = insertRecord(anchor, text, Entry, section);
    // The next new entry goes after this one, so entries keep the order in which they were added.
    // The split position applied to the old anchor and must be reset, or the next call would try
    // to split this entry's line.
    sections_[section].anchor = record;
    sections_[section].anchorSplit = WholeRecord;
    entryIndex_.insert(entryHash(section, name), record);
}

} // namespace vos
