/*
 * Holds a profile text as line records over the original bytes, so that lookups go through hash
 * indexes and a save gives back untouched lines exactly as they were read. Parsing classifies each
 * line and links it in file order through next_; reads then go from section to entry line to
 * decoded value. Edits leave the original buffer alone: new text is appended to added_, removed
 * lines stay linked but are skipped on output. Line records, links, indexes and the running
 * serialized size describe the same state, so an edit has to update them together.
 */
#include "profile/ProfileDocument.hpp"

#include "profile/CaseFold.hpp"
#include "profile/ProfileSyntax.hpp"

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

/// How many times c occurs in text[0, size).
std::size_t countByte(const char* text, std::size_t size, char c) {
    return static_cast<std::size_t>(std::count(text, text + size, c));
}

} // namespace

// Takes ownership of the text, since the line records and pending names point into it. The
// serialized size starts equal to the input size because a freshly parsed document is written back
// byte for byte.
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
    const char* text = text_.get();
    // The mark is kept apart as prefix_ and belongs to no line; otherwise a "[" right after it
    // would not be the first byte of its line and the header would be missed.
    if (size_ >= byteOrderMark.size() && std::memcmp(text, byteOrderMark.data(), 3) == 0) {
        prefix_ = byteOrderMark.size();
    }
    const bool containsCr = std::memchr(text, '\r', size_) != nullptr;
    containsNul_ = std::memchr(text, '\0', size_) != nullptr;
    // Every line but the last ends in LF or CR, and every entry holds a "=": sizing the line
    // records and the entry index once spares their growth.
    const std::size_t lineBound =
        countByte(text, size_, '\n') + (containsCr ? countByte(text, size_, '\r') : 0) + 1;
    // The bound counts a CR LF pair twice, so 100 such lines reserve 201 records; the shrink after
    // the loop gives back that excess.
    lines_.reserve(lineBound);
    entryIndex_.reserve(std::min(lineBound, countByte(text, size_, '=')));
    bool endingKnown = false;
    // lf is the next LF at or after the line start, so that lines ended by a lone CR do not
    // search for it again.
    std::size_t lf = findByte(text, prefix_, size_, '\n');
    // Each round cuts one line at the nearest ending. In "a\rb\n" lf is 3 and the CR at 1 comes
    // first, so line "a" ends with Cr and the next starts at 2, still using lf 3. In "a\r\nb" the
    // CR at 1 touches lf 2, which makes one CrLf and continues at 3.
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
        // The first ending found becomes the one given to lines added later, even when the file
        // mixes several kinds.
        if (!endingKnown && ending != NoEnding) {
            newline_ = ending;
            endingKnown = true;
        }
        addLine(at, end - at, ending);
        at = end + endingBytes[ending].size();
    }
    // The last batch is usually not full. Without this call its entries would stay Passive and no
    // lookup would find them.
    indexPendingEntries();
    if (lines_.capacity() > lines_.size() + lines_.size() / 4) {
        lines_.shrink_to_fit();
    }
    next_.resize(lines_.size());
    for (std::uint32_t line = 0; line < lines_.size(); ++line) {
        next_[line] = line + 1;
    }
    if (!lines_.empty()) {
        next_.back() = NameIndex::None;
        head_ = 0;
        tail_ = static_cast<std::uint32_t>(lines_.size() - 1);
    }
    current_ = NameIndex::None;
}

void ProfileDocument::addLine(std::size_t start, std::size_t length, Ending ending) {
    // Every line gets a record, starting as Passive; blank lines, comments, entries before the
    // first header and text that cannot be parsed stay so, which keeps them in the output but out
    // of lookups.
    lines_.push_back(
        Line{start, Passive, ending, 0, static_cast<std::uint32_t>(length), NameIndex::None});
    const std::string_view trimmed = ProfileSyntax::trim({text_.get() + start, length});
    if (trimmed.empty() || trimmed.front() == ';' || trimmed.front() == '#') {
        return;
    }
    if (trimmed.front() == '[') {
        addHeader(trimmed);
        return;
    }
    std::string_view name;
    // An entry line containing a NUL byte stays Passive. The search for it runs only when the file
    // has a NUL at all.
    if (current_ != NameIndex::None && ProfileSyntax::parseEntryName(trimmed, name) &&
        !(containsNul_ && trimmed.find('\0') != std::string_view::npos)) {
        addEntry(name);
    }
}

void ProfileDocument::addHeader(std::string_view trimmed) {
    std::string_view name;
    if (ProfileSyntax::parseHeader(trimmed, name) == ProfileSyntax::Header::Malformed) {
        // Entries below a malformed header must not fall into the section before it, so they
        // belong to none until the next good header.
        current_ = NameIndex::None;
        return;
    }
    const auto line = static_cast<std::uint32_t>(lines_.size() - 1);
    // A repeated header, in any letter case, continues the section first seen: "[A]", "x=1",
    // "[B]", "[a]", "y=2" gives one section A holding x and y.
    current_ = findSection(name);
    if (current_ == NameIndex::None) {
        current_ = addSection(name, line);
    }
    lines_[line].kind = Header;
    lines_[line].section = current_;
}

void ProfileDocument::addEntry(std::string_view name) {
    const auto line = static_cast<std::uint32_t>(lines_.size() - 1);
    lines_[line].section = current_;
    Section& record = sections_[current_];
    record.entries.push_back(line);
    // The anchor is the line after which a new entry is inserted: the section's last entry line in
    // the file, or its header while it has none.
    record.anchor = line;
    const std::uint64_t hash = entryHash(current_, name);
    entryIndex_.prefetch(hash);
    // Entries are queued so that the prefetched index slot can arrive before it is probed. The
    // queued name is a view into the original text, which does not move during parsing.
    pending_[pendingCount_++] = PendingEntry{hash, line, name};
    if (pendingCount_ == pending_.size()) {
        indexPendingEntries();
    }
}

// Works through the queue in file order, so the first line with a given section and name becomes
// the Entry and enters the index, while later duplicates become Shadowed. With "x=1" followed by
// "X=2" in one section, reads answer 1.
void ProfileDocument::indexPendingEntries() {
    for (std::size_t at = 0; at < pendingCount_; ++at) {
        const PendingEntry& entry = pending_[at];
        const std::uint32_t section = lines_[entry.line].section;
        const std::uint32_t first = entryIndex_.findOrInsert(
            entry.hash, entry.line, textHint(entry.line), [&](std::uint32_t other, std::uint64_t) {
                return lines_[other].section == section &&
                       ProfileSyntax::matchEntry(lineText(other), entry.name) !=
                           std::string_view::npos;
            });
        lines_[entry.line].kind = first == NameIndex::None ? Entry : Shadowed;
    }
    pendingCount_ = 0;
}

std::optional<std::string_view> ProfileDocument::value(std::string_view section,
                                                       std::string_view entry) const {
    const std::uint64_t sectionHash = CaseFold::hash(section);
    // The entry hash is seeded with the section's hash, so equal entry names in different sections
    // normally land in different slots.
    const std::uint64_t hash = CaseFold::hash(entry, sectionHash);
    // The entry's slot is fetched while the section is looked up.
    entryIndex_.prefetch(hash);
    const std::uint32_t id = findSection(section, sectionHash);
    std::size_t valueStart = 0;
    const std::uint32_t line = id == NameIndex::None ? id : findEntry(id, entry, hash, valueStart);
    if (line == NameIndex::None) {
        return std::nullopt;
    }
    // The result may refer to the document's own buffers, so copy it before changing the document.
    return ProfileSyntax::decodeValue(lineText(line).substr(valueStart));
}

bool ProfileDocument::hasSection(std::string_view section) const {
    return findSection(section) != NameIndex::None;
}

bool ProfileDocument::set(std::string_view section, std::string_view entry,
                          std::string_view value) {
    // A missing section is appended at the end of the file before the entry is looked up; the
    // entry is then necessarily missing too and goes below the new header.
    std::uint32_t id = findSection(section);
    if (id == NameIndex::None) {
        id = appendSection(section);
    }
    const std::uint32_t line = findEntry(id, entry);
    if (line == NameIndex::None) {
        appendEntry(id, entry, value);
    } else {
        const std::string_view old = lineText(line);
        // Writing the value already there returns false and leaves modified_ as it was, so the
        // caller can tell that nothing changed.
        if (ProfileSyntax::entryValue(old) == value) {
            return false;
        }
        // Everything before the value is kept, including the file's spelling of the name. The copy
        // is needed because old may point into added_, which replaceText extends.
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
    // The index knows only the first line of a name, so one erase is enough; the duplicates are
    // found by walking the section's lines.
    entryIndex_.erase(entryHash(id, entry), found);
    // Shadowed duplicates go as well, or the next parse would bring one back as the live value.
    // Lines already Removed stay in the list and are passed over, so their size is not subtracted
    // twice. The section's header remains even when its last entry goes.
    for (const std::uint32_t line : sections_[id].entries) {
        const Kind kind = static_cast<Kind>(lines_[line].kind);
        if ((kind == Entry || kind == Shadowed) && CaseFold::equal(entryNameOf(line), entry)) {
            lines_[line].kind = Removed;
            serializedSize_ -= lines_[line].length + endingBytes[lines_[line].ending].size();
        }
    }
    modified_ = true;
    return true;
}

std::unique_ptr<char[]> ProfileDocument::serialize(std::size_t& size) const {
    size = prefix_;
    // Follows next_ instead of the record order, because inserted lines have the highest indexes
    // wherever they stand in the file.
    for (std::uint32_t line = head_; line != NameIndex::None; line = next_[line]) {
        if (lines_[line].kind != Removed) {
            size += lines_[line].length + endingBytes[lines_[line].ending].size();
        }
    }
    auto bytes = std::make_unique_for_overwrite<char[]>(size == 0 ? 1 : size);
    char* out = bytes.get();
    std::memcpy(out, text_.get(), prefix_);
    out += prefix_;
    // Unchanged lines that follow each other in the original text are copied as one run.
    std::size_t runStart = 0;
    std::size_t runEnd = 0;
    for (std::uint32_t line = head_; line != NameIndex::None; line = next_[line]) {
        const Line& record = lines_[line];
        if (record.kind == Removed) {
            continue;
        }
        const std::string_view ending = endingBytes[record.ending];
        // A line extends the run only if it starts where the run ends. For "[a]\nx=1\ny=2\n" with
        // x set to 22, bytes 0 to 4 are copied when the changed line is met, then "x=22" and its
        // ending, then a new run covers bytes 8 to 12.
        if (!record.added && record.offset == runEnd) {
            runEnd += record.length + ending.size();
            continue;
        }
        std::memcpy(out, text_.get() + runStart, runEnd - runStart);
        out += runEnd - runStart;
        if (record.added) {
            std::memcpy(out, added_.data() + record.offset, record.length);
            std::memcpy(out + record.length, ending.data(), ending.size());
            out += record.length + ending.size();
            runStart = runEnd = 0;
        } else {
            runStart = record.offset;
            runEnd = record.offset + record.length + ending.size();
        }
    }
    // The last run is still open when the loop ends and has to be copied here.
    std::memcpy(out, text_.get() + runStart, runEnd - runStart);
    return bytes;
}

// Predicts the size without changing anything, following the three outcomes of set: new section,
// new entry, replaced value. With LF endings, adding section "a" with "b=1" costs 4 bytes for
// "[a]\n" and 4 for "b=1\n".
std::size_t ProfileDocument::serializedSizeAfterSet(std::string_view section,
                                                    std::string_view entry,
                                                    std::string_view value) const {
    std::string written;
    ProfileSyntax::appendValue(written, value);
    const std::size_t ending = endingBytes[newline_].size();
    // A line added after a last line without a line ending gives that line one.
    const auto endingAddedAfter = [&](std::uint32_t line) {
        return line != NameIndex::None && lines_[line].ending == NoEnding ? ending : 0;
    };
    const std::size_t entryLine = entry.size() + 1 + written.size() + ending;
    const std::uint32_t id = findSection(section);
    if (id == NameIndex::None) {
        return serializedSize_ + endingAddedAfter(tail_) + section.size() + 2 + ending + entryLine;
    }
    const std::uint32_t line = findEntry(id, entry);
    if (line == NameIndex::None) {
        return serializedSize_ + endingAddedAfter(sections_[id].anchor) + entryLine;
    }
    const std::string_view old = lineText(line);
    return serializedSize_ - old.size() + ProfileSyntax::valueStart(old) + written.size();
}

std::string_view ProfileDocument::lineText(std::uint32_t line) const {
    // Original lines and edited ones live in different buffers, and offset counts from the one
    // that added selects. A view into added_ can dangle as soon as more text is appended there.
    const Line& record = lines_[line];
    const char* base = record.added ? added_.data() : text_.get();
    return {base + record.offset, record.length};
}

std::uint32_t ProfileDocument::addSection(std::string_view name, std::uint32_t line) {
    const auto id = static_cast<std::uint32_t>(sections_.size());
    const std::uint64_t hash = CaseFold::hash(name);
    const std::size_t nameOffset = sectionNames_.size();
    sections_.push_back(Section{hash, nameOffset, name.size(), line, {}});
    sectionNames_ += name;
    // The closing NUL marks the end of the name, so findSection can check a whole match without
    // the record: looking for "Mai" at a stored "Mail" finds "l" where the NUL should be.
    sectionNames_ += '\0';
    sectionIndex_.insert(hash, id, nameOffset);
    return id;
}

std::string_view ProfileDocument::entryNameOf(std::uint32_t line) const {
    return ProfileSyntax::entryName(lineText(line));
}

std::uint32_t ProfileDocument::findSection(std::string_view name, std::uint64_t hash) const {
    // The name is read where the hint points, so that the lookup need not wait for the record.
    return sectionIndex_.find(hash, [&](std::uint32_t, std::uint64_t nameOffset) {
        const std::string_view names(sectionNames_);
        const std::size_t end = nameOffset + name.size();
        return end < names.size() && names[end] == '\0' &&
               CaseFold::equal(names.substr(nameOffset, name.size()), name);
    });
}

std::uint32_t ProfileDocument::findEntry(std::uint32_t section, std::string_view name,
                                         std::uint64_t hash, std::size_t& valueStart) const {
    return entryIndex_.find(hash, [&](std::uint32_t line, std::uint64_t hint) {
        // The text is read at the hinted place, so that its load need not wait for the record.
        const Line& record = lines_[line];
        // valueStart is overwritten for every candidate tried, so it means something only when a
        // line is returned. The section is compared too, because a matching hash and name may
        // still belong to another section.
        valueStart = ProfileSyntax::matchEntry(hintedText(hint, record.length), name);
        return valueStart != std::string_view::npos && record.section == section;
    });
}

void ProfileDocument::replaceText(std::uint32_t line, const std::string& text) {
    Line& record = lines_[line];
    serializedSize_ = serializedSize_ - record.length + text.size();
    // The new text goes to the end of added_ and the old bytes stay behind unused, so each
    // replacement makes the buffer grow.
    record.offset = added_.size();
    record.length = static_cast<std::uint32_t>(text.size());
    record.added = 1;
    added_ += text;
    // Only Entry lines are in the index. Their hint has to follow the text to its new place, or
    // findEntry would compare against the old bytes.
    if (record.kind == Entry) {
        entryIndex_.rehint(entryHash(record.section, entryNameOf(line)), line, textHint(line));
    }
}

std::uint32_t ProfileDocument::insertLine(std::uint32_t after, const std::string& text, Kind kind,
                                          std::uint32_t section) {
    // The new index is the next free one in both lines_ and next_, so each branch below must push
    // exactly one link.
    const auto line = static_cast<std::uint32_t>(lines_.size());
    lines_.push_back(
        Line{added_.size(), kind, newline_, 1, static_cast<std::uint32_t>(text.size()), section});
    added_ += text;
    serializedSize_ += text.size() + endingBytes[newline_].size();
    if (after == NameIndex::None) {
        next_.push_back(head_);
        head_ = line;
    } else {
        if (lines_[after].ending == NoEnding) {
            // The old last line gets a line ending; copy it so that its bytes stay together.
            replaceText(after, std::string(lineText(after)));
            lines_[after].ending = newline_;
            serializedSize_ += endingBytes[newline_].size();
        }
        next_.push_back(next_[after]);
        next_[after] = line;
    }
    if (after == tail_ || tail_ == NameIndex::None) {
        tail_ = line;
    }
    return line;
}

std::uint32_t ProfileDocument::appendSection(std::string_view name) {
    // The id is taken before the header line exists; addSection then assigns the same number, as
    // nothing adds a section in between.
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
    Section& record = sections_[section];
    // Inserting after the anchor keeps the entry inside its section, ahead of blank lines or
    // comments that follow the last entry. The index insert comes last because its hint needs the
    // line's final place.
    const std::uint32_t line = insertLine(record.anchor, text, Entry, section);
    record.entries.push_back(line);
    record.anchor = line;
    entryIndex_.insert(entryHash(section, name), line, textHint(line));
}

} // namespace vos
