#include "profile/detail/ProfileDocument.hpp"

#include "profile/detail/CaseFold.hpp"
#include "profile/detail/ProfileSyntax.hpp"

#include <algorithm>
#include <cstring>

namespace vos {

namespace {

constexpr std::string_view byteOrderMark = "\xEF\xBB\xBF";

/// The bytes of each line ending, indexed by the Ending value.
constexpr std::string_view endingBytes[] = {"", "\n", "\r\n", "\r"};

/// Offset of the first c in text[from, to), or to when there is none.
std::size_t findByte(const char* text, std::size_t from, std::size_t to, char c) {
    const void* found = std::memchr(text + from, c, to - from);
    return found ? static_cast<std::size_t>(static_cast<const char*>(found) - text) : to;
}

/// True for a trimmed line that is blank or a comment.
bool isBlankOrComment(std::string_view trimmed) {
    return trimmed.empty() || trimmed.front() == ';' || trimmed.front() == '#';
}

/// How many times c occurs in text[0, size).
std::size_t countByte(const char* text, std::size_t size, char c) {
    return static_cast<std::size_t>(std::count(text, text + size, c));
}

} // namespace

ProfileDocument::ProfileDocument(std::unique_ptr<char[]> text, std::size_t size)
    : text_(std::move(text))
    , size_(size) {
    parse();
}

void ProfileDocument::parse() {
    if (size_ == 0) {
        return;
    }
    const char* text = text_.get();
    if (size_ >= byteOrderMark.size() && std::memcmp(text, byteOrderMark.data(), 3) == 0) {
        prefix_ = byteOrderMark.size();
    }
    const bool containsCr = std::memchr(text, '\r', size_) != nullptr;
    containsNul_ = std::memchr(text, '\0', size_) != nullptr;
    // Every header holds a "[" and every entry a "=", and runs of other lines lie between them:
    // sizing the records and the entry index once from these counts spares their growth. Space
    // reserved beyond what the file needs is never touched and so never becomes resident.
    const std::size_t equals = countByte(text, size_, '=');
    const std::size_t brackets = countByte(text, size_, '[');
    lines_.reserve(2 * (equals + brackets) + 1);
    sections_.reserve(std::min(brackets, size_ / 3)); // a header takes at least "[a]"
    entryIndex_.reserve(equals);
    bool endingKnown = false;
    // lf is the next LF at or after the line start, so that lines ended by a lone CR do not
    // search for it again.
    std::size_t lf = findByte(text, prefix_, size_, '\n');
    for (std::size_t at = prefix_; at < size_;) {
        if (lf < at) {
            lf = findByte(text, at, size_, '\n');
        }
        std::size_t end = lf;
        Ending ending = lf < size_ ? Lf : NoEnding;
        if (containsCr) {
            const std::size_t cr = findByte(text, at, lf, '\r');
            if (cr < lf) {
                end = cr;
                // lf == size_ means no LF follows: a CR that ends the file stands alone.
                ending = (cr + 1 == lf && lf < size_) ? CrLf : Cr;
            }
        }
        if (!endingKnown && ending != NoEnding) {
            newline_ = ending;
            endingKnown = true;
        }
        addLine(at, end - at, ending);
        at = end + endingBytes[ending].size();
    }
    addPendingLines();
    parsed_ = static_cast<std::uint32_t>(lines_.size());
    if (parsed_ > 0) {
        head_ = 0;
        tail_ = parsed_ - 1;
    }
    current_ = NameIndex::None;
    lastHeaders_ = {};
}

void ProfileDocument::addLine(std::size_t start, std::size_t length, Ending ending) {
    const std::string_view trimmed = ProfileSyntax::trim({text_.get() + start, length});
    if (isBlankOrComment(trimmed)) {
        addPassive(start, length, ending);
        return;
    }
    if (trimmed.front() == '[') {
        addHeader(trimmed, start, length, ending);
        return;
    }
    std::string_view name;
    if (current_ != NameIndex::None && ProfileSyntax::parseEntryName(trimmed, name) &&
        !(containsNul_ && trimmed.find('\0') != std::string_view::npos)) {
        addEntry(name, start, length, ending);
    } else {
        addPassive(start, length, ending);
    }
}

void ProfileDocument::addHeader(std::string_view trimmed, std::size_t start, std::size_t length,
                                Ending ending) {
    addPendingLines();
    std::string_view name;
    if (ProfileSyntax::parseHeader(trimmed, name) == ProfileSyntax::Header::Malformed) {
        current_ = NameIndex::None;
        appendPassive(start, length, ending);
        return;
    }
    const auto line = static_cast<std::uint32_t>(lines_.size());
    lines_.push_back(
        Line{start, Header, ending, 0, 0, static_cast<std::uint32_t>(length), NameIndex::None});
    current_ = findSection(name);
    if (current_ == NameIndex::None) {
        current_ = addSection(name, line);
    } else {
        // A repeated header continues the section; the listing visits its headers in order.
        const auto [latest, first] = lastHeaders_.try_emplace(current_, sections_[current_].header);
        static_cast<void>(first);
        repeatedHeaders_[latest->second] = line;
        latest->second = line;
    }
    lines_[line].section = current_;
}

void ProfileDocument::addEntry(std::string_view name, std::size_t start, std::size_t length,
                               Ending ending) {
    if (pendingCount_ == pending_.size()) {
        addPendingLines();
    }
    const std::uint64_t hash = entryHash(current_, name);
    entryIndex_.prefetch(hash);
    pending_[pendingCount_++] =
        PendingLine{hash, start, static_cast<std::uint32_t>(length), ending, true, name};
    if (++pendingEntries_ == PendingEntries) {
        addPendingLines();
    }
}

void ProfileDocument::addPassive(std::size_t start, std::size_t length, Ending ending) {
    if (pendingCount_ == 0) {
        appendPassive(start, length, ending);
        return;
    }
    PendingLine& last = pending_[pendingCount_ - 1];
    const std::size_t joined = start + length - last.start;
    if (!last.entry && last.start + last.length + endingBytes[last.ending].size() == start &&
        joined <= UINT32_MAX) {
        last.length = static_cast<std::uint32_t>(joined);
        last.ending = ending;
        return;
    }
    if (pendingCount_ == pending_.size()) {
        addPendingLines();
        appendPassive(start, length, ending);
        return;
    }
    pending_[pendingCount_++] =
        PendingLine{0, start, static_cast<std::uint32_t>(length), ending, false, {}};
}

void ProfileDocument::appendPassive(std::size_t start, std::size_t length, Ending ending) {
    if (!lines_.empty()) {
        Line& last = lines_.back();
        const std::size_t joined = start + length - last.offset;
        if (last.kind == Passive && !last.added && recordEnd(last) == start &&
            joined <= UINT32_MAX) {
            last.length = static_cast<std::uint32_t>(joined);
            last.ending = ending;
            return;
        }
    }
    lines_.push_back(
        Line{start, Passive, ending, 0, 0, static_cast<std::uint32_t>(length), NameIndex::None});
}

void ProfileDocument::addPendingLines() {
    for (std::size_t at = 0; at < pendingCount_; ++at) {
        const PendingLine& pending = pending_[at];
        if (pending.entry) {
            addPendingEntry(pending);
        } else {
            appendPassive(pending.start, pending.length, pending.ending);
        }
    }
    pendingCount_ = 0;
    pendingEntries_ = 0;
}

void ProfileDocument::addPendingEntry(const PendingLine& entry) {
    const auto line = static_cast<std::uint32_t>(lines_.size());
    const std::uint32_t first =
        entryIndex_.findOrInsert(entry.hash, line, [&](std::uint32_t other) {
            return lines_[other].section == current_ &&
                   ProfileSyntax::matchEntry(lineText(other), entry.name) != std::string_view::npos;
        });
    if (first == NameIndex::None) {
        lines_.push_back(Line{entry.start, Entry, entry.ending, 0, 0, entry.length, current_});
        sections_[current_].anchor = line;
        sections_[current_].anchorSplit = WholeRecord;
        return;
    }
    // A later copy of an entry is kept, unread, inside a run; new entries still go after it.
    lines_[first].duplicated = 1;
    appendPassive(entry.start, entry.length, entry.ending);
    Section& section = sections_[current_];
    section.anchor = static_cast<std::uint32_t>(lines_.size() - 1);
    section.anchorSplit = static_cast<std::uint32_t>(
        entry.start + entry.length + endingBytes[entry.ending].size() - lines_.back().offset);
}

std::optional<std::string_view> ProfileDocument::value(std::string_view section,
                                                       std::string_view entry) const {
    const std::uint64_t sectionHash = CaseFold::hash(section);
    const std::uint64_t hash = CaseFold::hash(entry, sectionHash);
    // The entry's slot is fetched while the section is looked up.
    entryIndex_.prefetch(hash);
    const std::uint32_t id = findSection(section, sectionHash);
    std::size_t valueStart = 0;
    const std::uint32_t line = id == NameIndex::None ? id : findEntry(id, entry, hash, valueStart);
    if (line == NameIndex::None) {
        return std::nullopt;
    }
    return ProfileSyntax::decodeValue(lineText(line).substr(valueStart));
}

bool ProfileDocument::hasSection(std::string_view section) const {
    return findSection(section) != NameIndex::None;
}

bool ProfileDocument::set(std::string_view section, std::string_view entry,
                          std::string_view value) {
    std::uint32_t id = findSection(section);
    if (id == NameIndex::None) {
        id = appendSection(section);
    }
    const std::uint32_t line = findEntry(id, entry);
    if (line == NameIndex::None) {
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
    const std::uint32_t found = id == NameIndex::None ? id : findEntry(id, entry);
    if (found == NameIndex::None) {
        return false;
    }
    entryIndex_.erase(entryHash(id, entry), found);
    lines_[found].kind = Removed;
    if (lines_[found].duplicated) {
        // The copies in the runs are left out when the file is written.
        removedDuplicates_.insert(duplicateKey(id, entry));
    }
    modified_ = true;
    return true;
}

std::unique_ptr<char[]> ProfileDocument::serialize(std::size_t& size) const {
    std::size_t bound = prefix_;
    for (std::uint32_t line = head_; line != NameIndex::None; line = next(line)) {
        if (lines_[line].kind != Removed) {
            bound += lines_[line].length + endingBytes[lines_[line].ending].size();
        }
    }
    auto bytes = std::make_unique_for_overwrite<char[]>(bound == 0 ? 1 : bound);
    char* out = bytes.get();
    std::memcpy(out, text_.get(), prefix_);
    out += prefix_;
    // Unchanged records that follow each other in the original text are copied as one run.
    std::size_t runStart = 0;
    std::size_t runEnd = 0;
    std::uint32_t section = NameIndex::None;
    for (std::uint32_t line = head_; line != NameIndex::None; line = next(line)) {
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
            const std::string_view ending = endingBytes[record.ending];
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
                const std::string_view ending = endingBytes[record.ending];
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
    const std::string_view trimmed = ProfileSyntax::trim(line);
    if (isBlankOrComment(trimmed)) {
        return false;
    }
    if (trimmed.front() == '[') {
        section = NameIndex::None; // a valid header never lies inside a run
        return false;
    }
    std::string_view name;
    return section != NameIndex::None && ProfileSyntax::parseEntryName(trimmed, name) &&
           trimmed.find('\0') == std::string_view::npos &&
           removedDuplicates_.contains(duplicateKey(section, name));
}

std::string_view ProfileDocument::lineText(std::uint32_t line) const {
    const Line& record = lines_[line];
    const char* base = record.added ? added_.data() : text_.get();
    return {base + record.offset, record.length};
}

std::size_t ProfileDocument::recordEnd(const Line& record) const {
    return record.offset + record.length + endingBytes[record.ending].size();
}

std::uint32_t ProfileDocument::addSection(std::string_view name, std::uint32_t line) {
    const auto id = static_cast<std::uint32_t>(sections_.size());
    const std::uint64_t hash = CaseFold::hash(name);
    sections_.push_back(Section{hash, sectionNames_.size(), static_cast<std::uint32_t>(name.size()),
                                line, line, WholeRecord});
    sectionNames_ += name;
    sectionNames_ += '\0';
    sectionIndex_.insert(hash, id);
    return id;
}

std::string_view ProfileDocument::entryNameOf(std::uint32_t line) const {
    return ProfileSyntax::entryName(lineText(line));
}

std::uint32_t ProfileDocument::findSection(std::string_view name, std::uint64_t hash) const {
    return sectionIndex_.find(
        hash, [&](std::uint32_t id) { return CaseFold::equal(sectionName(sections_[id]), name); });
}

std::uint32_t ProfileDocument::findEntry(std::uint32_t section, std::string_view name,
                                         std::uint64_t hash, std::size_t& valueStart) const {
    return entryIndex_.find(hash, [&](std::uint32_t line) {
        if (lines_[line].section != section) {
            return false;
        }
        valueStart = ProfileSyntax::matchEntry(lineText(line), name);
        return valueStart != std::string_view::npos;
    });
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
    return line + 1 < parsed_ ? line + 1 : NameIndex::None;
}

std::uint32_t ProfileDocument::nextHeader(std::uint32_t line) const {
    const auto repeated = repeatedHeaders_.find(line);
    return repeated == repeatedHeaders_.end() ? NameIndex::None : repeated->second;
}

void ProfileDocument::link(std::uint32_t after, std::uint32_t line) {
    linkedNext_[line - parsed_] = after == NameIndex::None ? head_ : next(after);
    if (after == NameIndex::None) {
        head_ = line;
    } else if (after >= parsed_) {
        linkedNext_[after - parsed_] = line;
    } else {
        insertedAfter_[after] = line;
    }
    if (after == tail_ || tail_ == NameIndex::None) {
        tail_ = line;
    }
}

void ProfileDocument::splitRun(std::uint32_t line, std::size_t split) {
    const Line run = lines_[line];
    if (split >= run.length) {
        return;
    }
    const char* text = lineText(line).data();
    const Ending ending = text[split - 1] == '\r'                   ? Cr
                          : (split >= 2 && text[split - 2] == '\r') ? CrLf
                                                                    : Lf;
    Line rest = run;
    rest.offset = run.offset + split;
    rest.length = static_cast<std::uint32_t>(run.length - split);
    lines_[line].length = static_cast<std::uint32_t>(split - endingBytes[ending].size());
    lines_[line].ending = ending;
    const auto restLine = static_cast<std::uint32_t>(lines_.size());
    lines_.push_back(rest);
    linkedNext_.push_back(NameIndex::None);
    link(line, restLine);
}

void ProfileDocument::replaceText(std::uint32_t line, const std::string& text) {
    Line& record = lines_[line];
    record.offset = added_.size();
    record.length = static_cast<std::uint32_t>(text.size());
    record.added = 1;
    added_ += text;
}

std::uint32_t ProfileDocument::insertLine(std::uint32_t after, const std::string& text, Kind kind,
                                          std::uint32_t section) {
    if (after != NameIndex::None && lines_[after].ending == NoEnding) {
        after = endLastLine(after);
    }
    const auto line = static_cast<std::uint32_t>(lines_.size());
    lines_.push_back(Line{added_.size(), kind, newline_, 1, 0,
                          static_cast<std::uint32_t>(text.size()), section});
    linkedNext_.push_back(NameIndex::None);
    added_ += text;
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
    return line;
}

std::uint32_t ProfileDocument::appendSection(std::string_view name) {
    const auto id = static_cast<std::uint32_t>(sections_.size());
    std::string header(1, '[');
    header += name;
    header += ']';
    return addSection(name, insertLine(tail_, header, Header, id));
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
