#include "profile/detail/ProfileDocument.hpp"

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

/// True for a trimmed line that is blank or a comment.
bool isBlankOrComment(std::string_view trimmed) {
    return trimmed.empty() || trimmed.front() == ';' || trimmed.front() == '#';
}

/// True for a trimmed header line with nothing after its "]" (no comment).
bool isBareHeader(std::string_view trimmed) {
    return ProfileName::trim(trimmed.substr(trimmed.find(']') + 1)).empty();
}

/// The offset just after the line and its ending.
std::size_t endOf(const LineScanner::Line& line) {
    return line.start + line.length + endingBytes(line.ending).size();
}

} // namespace

ProfileDocument::ProfileDocument(std::unique_ptr<char[]> text, std::size_t size)
    : text_(std::move(text))
    , size_(size)
    , serializedSize_(size) {
    parse();
}

void ProfileDocument::parse() {
    if (size_ == 0) {
        return;
    }
    LineScanner scanner(text_.get(), size_);
    prefix_ = scanner.prefix();
    reserve(scanner.estimate());
    for (TextLine line{}; scanner.next(line);) {
        addLine(line);
    }
    addPendingLines();
    if (scanner.firstEnding() != LineScanner::NoEnding) {
        newline_ = scanner.firstEnding();
    }
    parsed_ = static_cast<std::uint32_t>(lines_.size());
    if (parsed_ > 0) {
        head_ = 0;
        tail_ = parsed_ - 1;
    }
    current_ = NoSection;
    sectionsExpected_ = 0;
    lastHeaders_ = {};
    // Made in the order of the later headers; looked up by the earlier ones.
    std::sort(repeatedHeaders_.begin(), repeatedHeaders_.end());
    repeatedHeaders_.shrink_to_fit();
}

void ProfileDocument::reserve(const LineScanner::Estimate& estimate) {
    lines_.reserve(estimate.records);
    sections_.reserve(estimate.sections);
    sectionsExpected_ = estimate.sections;
    entryIndex_.reserve(estimate.entries);
}

void ProfileDocument::addLine(const TextLine& line) {
    const std::string_view trimmed = ProfileName::trim({text_.get() + line.start, line.length});
    if (isBlankOrComment(trimmed)) {
        addPassive(line);
        return;
    }
    if (trimmed.front() == '[') {
        addHeader(trimmed, line);
        return;
    }
    std::string_view name;
    if (current_ != NoSection && !line.holdsNul && ProfileSyntax::parseEntryName(trimmed, name)) {
        addEntry(name, line);
    } else {
        addPassive(line);
    }
}

void ProfileDocument::addHeader(std::string_view trimmed, const TextLine& text) {
    std::string_view name;
    if (ProfileSyntax::parseHeader(trimmed, name) == ProfileSyntax::Header::Malformed) {
        addPendingLines();
        current_ = NoSection;
        appendPassive(text);
        return;
    }
    const std::uint64_t hash = CaseFold::hash(name);
    if (current_ != NoSection && hash == currentHash_ &&
        CaseFold::equal(sectionName(sections_[current_]), name)) {
        // A header that repeats the section it is in changes nothing for lookups: it joins the
        // run of passive lines, so that a file of repeated headers costs no record per header.
        addPassive(text);
        return;
    }
    addPendingLines();
    const auto line = static_cast<std::uint32_t>(lines_.size());
    lines_.push_back(Line{text.start, Header, text.ending, 0, 0,
                          static_cast<std::uint32_t>(text.length), NoSection});
    currentHash_ = hash;
    current_ = findSection(name, currentHash_);
    if (current_ == NoSection) {
        current_ = addSection(name, line, currentHash_);
    } else {
        // A repeated header continues the section (F4); the listing visits its headers in order.
        if (lastHeaders_.size() <= current_) {
            lastHeaders_.resize(sections_.capacity(), NoLine);
        }
        std::uint32_t& latest = lastHeaders_[current_];
        repeatedHeaders_.push_back({latest == NoLine ? sections_[current_].header : latest, line});
        latest = line;
    }
    lines_[line].section = current_;
}

void ProfileDocument::addEntry(std::string_view name, const TextLine& line) {
    const std::uint64_t hash = entryHash(current_, name);
    entryIndex_.prefetch(hash);
    if (pending_.push(PendingLine{line, true, hash, name}, true)) {
        addPendingLines();
    }
}

void ProfileDocument::addPassive(const TextLine& line) {
    if (pending_.empty()) {
        appendPassive(line);
        return;
    }
    TextLine& last = pending_.back().text;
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

void ProfileDocument::appendPassive(const TextLine& line) {
    if (!lines_.empty()) {
        Line& last = lines_.back();
        const std::size_t joined = line.start + line.length - last.offset;
        if (last.kind == Passive && !last.added && recordEnd(last) == line.start &&
            joined <= UINT32_MAX) {
            last.length = static_cast<std::uint32_t>(joined);
            last.ending = line.ending;
            return;
        }
    }
    lines_.push_back(Line{line.start, Passive, line.ending, 0, 0,
                          static_cast<std::uint32_t>(line.length), NoSection});
}

void ProfileDocument::addPendingLines() {
    pending_.drain([this](const PendingLine& pending) {
        if (pending.entry) {
            addPendingEntry(pending);
        } else {
            appendPassive(pending.text);
        }
    });
}

void ProfileDocument::addPendingEntry(const PendingLine& entry) {
    const auto line = static_cast<std::uint32_t>(lines_.size());
    const std::uint32_t first =
        entryIndex_.findOrInsert(entry.hash, line, [&](std::uint32_t other) {
            return lines_[other].section == current_ &&
                   ProfileSyntax::matchEntry(lineText(other), entry.name) != std::string_view::npos;
        });
    if (first == NameIndex::None) {
        lines_.push_back(Line{entry.text.start, Entry, entry.text.ending, 0, 0,
                              static_cast<std::uint32_t>(entry.text.length), current_});
        sections_[current_].anchor = line;
        sections_[current_].anchorSplit = WholeRecord;
        return;
    }
    // A later copy of an entry is kept, unread, inside a run (F6); new entries still go after it
    // (W3), and the entry's removal takes this copy away too (W4).
    lines_[first].duplicated = 1;
    appendPassive(entry.text);
    Section& section = sections_[current_];
    section.anchor = static_cast<std::uint32_t>(lines_.size() - 1);
    section.anchorSplit = static_cast<std::uint32_t>(endOf(entry.text) - lines_.back().offset);
}

std::optional<std::string_view> ProfileDocument::value(std::string_view section,
                                                       std::string_view entry) const {
    const std::uint64_t sectionHash = CaseFold::hash(section);
    const std::uint64_t hash = CaseFold::hash(entry, sectionHash);
    // The entry's slot is fetched while the section is looked up.
    entryIndex_.prefetch(hash);
    const std::uint32_t id = findSection(section, sectionHash);
    std::size_t valueStart = 0;
    const std::uint32_t line = id == NoSection ? NoLine : findEntry(id, entry, hash, valueStart);
    if (line == NoLine) {
        return std::nullopt;
    }
    return ProfileSyntax::decodeValue(lineText(line).substr(valueStart));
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
    const std::uint32_t line = findEntry(id, entry);
    if (line == NoLine) {
        appendEntry(id, entry, value);
    } else {
        const std::string_view old = lineText(line);
        if (ProfileSyntax::entryValue(old) == value) {
            return false;
        }
        std::string text(old.substr(0, ProfileSyntax::valueStart(old)));
        ProfileSyntax::appendValue(text, value);
        replaceText(line, text);
    }
    modified_ = true;
    return true;
}

bool ProfileDocument::remove(std::string_view section, std::string_view entry) {
    const std::uint32_t id = findSection(section);
    const std::uint32_t found = id == NoSection ? NoLine : findEntry(id, entry);
    if (found == NoLine) {
        return false;
    }
    entryIndex_.erase(entryHash(id, entry), found);
    lines_[found].kind = Removed;
    serializedSize_ -= lines_[found].length + endingBytes(lines_[found].ending).size();
    if (lines_[found].duplicated) {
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
    for (std::uint32_t header = sections_[id].header; header != NoLine;
         header = nextHeader(header)) {
        gone.push_back(header);
    }
    forEachRecordOf(id, [&](std::uint32_t line) { gone.push_back(line); });
    for (const std::uint32_t line : gone) {
        if (lines_[line].kind != Removed) {
            serializedSize_ -= lines_[line].length + endingBytes(lines_[line].ending).size();
            lines_[line].kind = Removed;
        }
    }
    sectionIndex_.erase(sectionHash(id), id);
    sections_[id].header = NoLine;
    modified_ = true;
    return true;
}

bool ProfileDocument::holdsOnlyBlankLines(std::uint32_t section) const {
    for (std::uint32_t header = sections_[section].header; header != NoLine;
         header = nextHeader(header)) {
        if (!isBareHeader(ProfileName::trim(lineText(header)))) {
            return false;
        }
    }
    bool blank = true;
    forEachRecordOf(section, [&](std::uint32_t line) {
        const Line& record = lines_[line];
        if (!blank || record.kind == Removed) {
            return;
        }
        if (record.kind != Passive) {
            blank = false;
            return;
        }
        const std::string_view run = lineText(line);
        for (std::size_t at = 0; blank && at <= run.size();) {
            const std::size_t end = std::min(run.find_first_of("\r\n", at), run.size());
            std::uint32_t owner = section;
            const std::string_view text = ProfileName::trim(run.substr(at, end - at));
            blank = text.empty() || isRemovedCopy(text, owner) ||
                    (isOwnHeader(text, section) && isBareHeader(text));
            at = end + 1;
        }
    });
    return blank;
}

std::unique_ptr<char[]> ProfileDocument::serialize(std::size_t& size) const {
    std::size_t bound = prefix_;
    for (std::uint32_t line = head_; line != NoLine; line = next(line)) {
        if (lines_[line].kind != Removed) {
            bound += lines_[line].length + endingBytes(lines_[line].ending).size();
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
    for (std::uint32_t line = head_; line != NoLine; line = next(line)) {
        const Line& record = lines_[line];
        if (record.kind == Removed) {
            continue;
        }
        if (record.kind == Header) {
            section = record.section;
        }
        const bool filtered = record.kind == Passive && !removedDuplicates_.empty();
        if (!filtered && !record.added && record.offset == runEnd) {
            runEnd = recordEnd(record);
            continue;
        }
        std::memcpy(out, text_.get() + runStart, runEnd - runStart);
        out += runEnd - runStart;
        runStart = runEnd = 0;
        if (filtered) {
            out = copyRun(record, section, out);
        } else if (record.added) {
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
    size = static_cast<std::size_t>(out - bytes.get());
    return bytes;
}

char* ProfileDocument::copyRun(const Line& record, std::uint32_t& section, char* out) const {
    const char* base = (record.added ? added_.data() : text_.get()) + record.offset;
    for (std::size_t at = 0;;) {
        const std::size_t end =
            static_cast<std::size_t>(std::find_if(base + at, base + record.length,
                                                  [](char c) { return c == '\n' || c == '\r'; }) -
                                     base);
        const bool last = end == record.length;
        const bool crLf =
            !last && base[end] == '\r' && end + 1 < record.length && base[end + 1] == '\n';
        const std::size_t endingSize = last ? 0 : (crLf ? 2 : 1);
        if (!isRemovedCopy({base + at, end - at}, section)) {
            std::memcpy(out, base + at, end - at + endingSize);
            out += end - at + endingSize;
            if (last) {
                const std::string_view ending = endingBytes(record.ending);
                std::memcpy(out, ending.data(), ending.size());
                out += ending.size();
            }
        }
        if (last) {
            return out;
        }
        at = end + endingSize;
    }
}

bool ProfileDocument::isRemovedCopy(std::string_view line, std::uint32_t& section) const {
    const std::string_view trimmed = ProfileName::trim(line);
    if (isBlankOrComment(trimmed)) {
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
           CaseFold::equal(sectionName(sections_[section]), name);
}

std::size_t ProfileDocument::serializedSizeAfterSet(std::string_view section,
                                                    std::string_view entry,
                                                    std::string_view value) const {
    std::string written;
    ProfileSyntax::appendValue(written, value);
    const std::size_t ending = endingBytes(newline_).size();
    // A line added after a last line without a line ending gives that line one.
    const auto endingAddedAfter = [&](std::uint32_t line) {
        return line != NoLine && lines_[line].ending == LineScanner::NoEnding ? ending : 0;
    };
    const std::size_t entryLine = entry.size() + 1 + written.size() + ending;
    const std::uint32_t id = findSection(section);
    if (id == NoSection) {
        return serializedSize_ + endingAddedAfter(tail_) + section.size() + 2 + ending + entryLine;
    }
    const std::uint32_t line = findEntry(id, entry);
    if (line == NoLine) {
        // An anchor inside a run is split there, after a line ending of the run's own.
        const bool split = sections_[id].anchorSplit != WholeRecord;
        return serializedSize_ + (split ? 0 : endingAddedAfter(sections_[id].anchor)) + entryLine;
    }
    const std::string_view old = lineText(line);
    return serializedSize_ - old.size() + ProfileSyntax::valueStart(old) + written.size();
}

std::string_view ProfileDocument::lineText(std::uint32_t line) const {
    const Line& record = lines_[line];
    const char* base = record.added ? added_.data() : text_.get();
    return {base + record.offset, record.length};
}

std::size_t ProfileDocument::recordEnd(const Line& record) const {
    return record.offset + record.length + endingBytes(record.ending).size();
}

std::uint32_t ProfileDocument::addSection(std::string_view name, std::uint32_t line,
                                          std::uint64_t hash) {
    const auto id = static_cast<std::uint32_t>(sections_.size());
    sections_.push_back(Section{static_cast<std::uint32_t>(sectionNames_.size()),
                                static_cast<std::uint32_t>(name.size()), line, line, WholeRecord});
    sectionNames_ += name;
    sectionNames_ += '\0';
    if (id == SectionsBeforeReserve) {
        sectionIndex_.reserve(sectionsExpected_);
    }
    sectionIndex_.insert(hash, id);
    return id;
}

std::string_view ProfileDocument::entryNameOf(std::uint32_t line) const {
    return ProfileSyntax::entryName(lineText(line));
}

std::uint32_t ProfileDocument::findSection(std::string_view name, std::uint64_t hash) const {
    const std::uint32_t id = sectionIndex_.find(hash, [&](std::uint32_t candidate) {
        return CaseFold::equal(sectionName(sections_[candidate]), name);
    });
    return id == NameIndex::None ? NoSection : id;
}

std::uint32_t ProfileDocument::findEntry(std::uint32_t section, std::string_view name,
                                         std::uint64_t hash, std::size_t& valueStart) const {
    const std::uint32_t line = entryIndex_.find(hash, [&](std::uint32_t candidate) {
        if (lines_[candidate].section != section) {
            return false;
        }
        valueStart = ProfileSyntax::matchEntry(lineText(candidate), name);
        return valueStart != std::string_view::npos;
    });
    return line == NameIndex::None ? NoLine : line;
}

std::string ProfileDocument::duplicateKey(std::uint32_t section, std::string_view name) {
    std::string key(reinterpret_cast<const char*>(&section), sizeof section);
    for (const char c : name) {
        key += CaseFold::lower(c);
    }
    return key;
}

std::uint32_t ProfileDocument::next(std::uint32_t line) const {
    if (line >= parsed_) {
        return linkedNext_[line - parsed_];
    }
    if (!insertedAfter_.empty()) {
        const auto inserted = insertedAfter_.find(line);
        if (inserted != insertedAfter_.end()) {
            return inserted->second;
        }
    }
    return line + 1 < parsed_ ? line + 1 : NoLine;
}

std::uint32_t ProfileDocument::nextHeader(std::uint32_t line) const {
    const auto repeated =
        std::lower_bound(repeatedHeaders_.begin(), repeatedHeaders_.end(), HeaderLink{line, 0});
    return repeated == repeatedHeaders_.end() || repeated->header != line ? NoLine : repeated->next;
}

void ProfileDocument::link(std::uint32_t after, std::uint32_t line) {
    linkedNext_[line - parsed_] = after == NoLine ? head_ : next(after);
    if (after == NoLine) {
        head_ = line;
    } else if (after >= parsed_) {
        linkedNext_[after - parsed_] = line;
    } else {
        insertedAfter_[after] = line;
    }
    if (after == tail_ || tail_ == NoLine) {
        tail_ = line;
    }
}

void ProfileDocument::splitRun(std::uint32_t line, std::size_t split) {
    const Line run = lines_[line];
    if (split >= run.length) {
        return;
    }
    const char* text = lineText(line).data();
    const Ending ending = text[split - 1] == '\r'                   ? LineScanner::Cr
                          : (split >= 2 && text[split - 2] == '\r') ? LineScanner::CrLf
                                                                    : LineScanner::Lf;
    Line rest = run;
    rest.offset = run.offset + split;
    rest.length = static_cast<std::uint32_t>(run.length - split);
    lines_[line].length = static_cast<std::uint32_t>(split - endingBytes(ending).size());
    lines_[line].ending = ending;
    const auto restLine = static_cast<std::uint32_t>(lines_.size());
    lines_.push_back(rest);
    linkedNext_.push_back(NoLine);
    link(line, restLine);
}

void ProfileDocument::replaceText(std::uint32_t line, const std::string& text) {
    Line& record = lines_[line];
    serializedSize_ = serializedSize_ - record.length + text.size();
    record.offset = added_.size();
    record.length = static_cast<std::uint32_t>(text.size());
    record.added = 1;
    added_ += text;
}

std::uint32_t ProfileDocument::insertLine(std::uint32_t after, const std::string& text, Kind kind,
                                          std::uint32_t section) {
    if (after != NoLine && lines_[after].ending == LineScanner::NoEnding) {
        after = endLastLine(after);
    }
    const auto line = static_cast<std::uint32_t>(lines_.size());
    lines_.push_back(Line{added_.size(), kind, newline_, 1, 0,
                          static_cast<std::uint32_t>(text.size()), section});
    linkedNext_.push_back(NoLine);
    added_ += text;
    serializedSize_ += text.size() + endingBytes(newline_).size();
    link(after, line);
    return line;
}

std::uint32_t ProfileDocument::endLastLine(std::uint32_t line) {
    if (lines_[line].kind == Passive) {
        // Only the run's last line is copied, not the whole run.
        const std::size_t lastBreak = lineText(line).find_last_of("\r\n");
        if (lastBreak != std::string_view::npos && lastBreak + 1 < lines_[line].length) {
            splitRun(line, lastBreak + 1);
            line = next(line);
        }
    }
    // The old last line gets a line ending; copy it so that its bytes stay together.
    replaceText(line, std::string(lineText(line)));
    lines_[line].ending = newline_;
    serializedSize_ += endingBytes(newline_).size();
    return line;
}

std::uint32_t ProfileDocument::appendSection(std::string_view name) {
    const auto id = static_cast<std::uint32_t>(sections_.size());
    std::string header(1, '[');
    header += name;
    header += ']';
    return addSection(name, insertLine(tail_, header, Header, id), CaseFold::hash(name));
}

void ProfileDocument::appendEntry(std::uint32_t section, std::string_view name,
                                  std::string_view value) {
    std::string text(name);
    text += '=';
    ProfileSyntax::appendValue(text, value);
    const std::uint32_t anchor = sections_[section].anchor;
    if (sections_[section].anchorSplit != WholeRecord) {
        splitRun(anchor, sections_[section].anchorSplit);
    }
    const std::uint32_t line = insertLine(anchor, text, Entry, section);
    sections_[section].anchor = line;
    sections_[section].anchorSplit = WholeRecord;
    entryIndex_.insert(entryHash(section, name), line);
}

} // namespace vos
