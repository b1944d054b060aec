#include "quellon/profile/detail/ProfileParser.hpp"

#include "quellon/profile/detail/ProfileSyntax.hpp"
#include "quellon/runtime/CaseFold.hpp"
#include "quellon/runtime/ProfileName.hpp"

#include <algorithm>
#include <cassert>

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
    scanner.forEachLine([this](const TextLine& line) { addLine(line); });
    addPendingLines();
    finish(scanner.firstEnding());
}

void ProfileParser::reserve(const LineScanner::Estimate& estimate) {
    document_.records_.reserve(estimate.records);
    sectionsExpected_ = estimate.sections;
    document_.entryIndex_.reserve(estimate.entries);
}

void ProfileParser::addLine(const TextLine& line) {
    const char* start = text_ + line.start;
    std::size_t lead = 0;
    while (lead < line.length && ProfileName::isBlank(start[lead])) {
        ++lead;
    }
    const char first = lead < line.length ? start[lead] : ';';
    if (first == ';' || first == '#') {
        addPassive(line); // a comment, or a blank line
        return;
    }
    if (first == '[') {
        addHeader(ProfileName::trim({start + lead, line.length - lead}), line);
        return;
    }
    // The name runs from the first byte that is no blank to the line's first "=": it holds no
    // "=", no line end (the scanner cut the line at the first), and no NUL unless the line does;
    // its first byte is none of "[", ";" and "#". So it can be written, when it is not empty.
    const std::string_view name = ProfileName::trim({start + lead, line.equals - lead});
    const bool entry = line.equals < line.length && !name.empty();
    assert(readsAsEntry(line, entry, name));
    if (current_ != NoSection && !line.holdsNul && entry) {
        addEntry(name, line);
    } else {
        addPassive(line);
    }
}

bool ProfileParser::readsAsEntry(const TextLine& line, bool entry, std::string_view name) const {
    if (line.holdsNul) {
        return true;
    }
    std::string_view syntaxName;
    const bool syntaxEntry = ProfileSyntax::parseEntryName(
        ProfileName::trim({text_ + line.start, line.length}), syntaxName);
    return entry == syntaxEntry && (!entry || name == syntaxName);
}

void ProfileParser::addHeader(std::string_view trimmed, const TextLine& line) {
    std::string_view name;
    if (ProfileSyntax::parseHeader(trimmed, name) == ProfileSyntax::Header::Malformed) {
        addPendingLines();
        current_ = NoSection;
        appendPassive(line.start, endOf(line));
        return;
    }
    const std::uint64_t hash = CaseFold::hash(name);
    if (current_ != NoSection && hash == currentHash_ &&
        CaseFold::equal(document_.sectionName(current_), name)) {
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
    const std::uint32_t header = document_.records_.count();
    currentHash_ = hash;
    current_ = document_.findSection(name, hash);
    if (current_ == NoSection) {
        if (++sections_ == SectionsBeforeReserve) {
            document_.sectionIndex_.reserve(sectionsExpected_);
        }
        current_ = header;
        document_.sectionIndex_.insert(hash, header);
    }
    // A repeated header continues the section (F4); the table keeps which one.
    document_.records_.addParsed(line.start, endOf(line), ProfileDocument::Header, current_);
}

void ProfileParser::addEntry(std::string_view name, const TextLine& line) {
    const std::uint64_t hash = CaseFold::hash(name, currentHash_);
    document_.entryIndex_.prefetch(hash);
    const PendingLine entry{line.start,
                            endOf(line),
                            hash,
                            static_cast<std::uint32_t>(name.data() - (text_ + line.start)),
                            static_cast<std::uint32_t>(name.size()),
                            true};
    if (pending_.push(entry, true)) {
        addPendingLines();
    }
}

void ProfileParser::addPassive(const TextLine& line) {
    if (pending_.empty()) {
        appendPassive(line.start, endOf(line));
        return;
    }
    PendingLine& last = pending_.back();
    const std::size_t joined = line.start + line.length - last.start;
    if (!last.entry && last.end == line.start && joined <= UINT32_MAX) {
        last.end = endOf(line);
        return;
    }
    if (pending_.push(PendingLine{line.start, endOf(line), 0, 0, 0, false}, false)) {
        addPendingLines();
    }
}

void ProfileParser::appendPassive(std::size_t start, std::size_t end) {
    RecordTable& records = document_.records_;
    if (records.count() > 0 && records.lastParsedKind() == ProfileDocument::Passive) {
        records.extendLast(end);
        return;
    }
    records.addParsed(start, end, ProfileDocument::Passive, NoSection);
}

void ProfileParser::addPendingLines() {
    pending_.drain([this](const PendingLine& pending) {
        if (pending.entry) {
            addPendingEntry(pending);
        } else {
            appendPassive(pending.start, pending.end);
        }
    });
}

void ProfileParser::addPendingEntry(const PendingLine& entry) {
    RecordTable& records = document_.records_;
    const std::uint32_t record = records.count();
    const std::string_view name(text_ + entry.start + entry.nameOffset, entry.nameLength);
    const std::uint32_t first =
        document_.entryIndex_.findOrInsert(entry.hash, record, [&](std::uint32_t other) {
            return records.section(other) == current_ &&
                   ProfileSyntax::matchEntry(document_.recordText(other), name) !=
                       std::string_view::npos;
        });
    if (first == NameIndex::None) {
        records.addParsed(entry.start, entry.end, ProfileDocument::Entry, current_);
        return;
    }
    // A later copy of an entry is kept, unread, inside a run (F6); new entries still go after it
    // (W3), and the entry's removal takes this copy away too (W4).
    // One bit per record up to the entry: a file of nothing but copies costs no more than that.
    std::vector<bool>& duplicated = document_.duplicated_;
    if (duplicated.size() <= first) {
        duplicated.resize(first + 1);
    }
    duplicated[first] = true;
    appendPassive(entry.start, entry.end);
}

void ProfileParser::finish(LineScanner::Ending firstEnding) {
    if (firstEnding != LineScanner::NoEnding) {
        document_.newline_ = firstEnding;
    }
    const std::uint32_t parsed = document_.records_.count();
    document_.parsed_ = parsed;
    if (parsed > 0) {
        document_.head_ = 0;
        document_.tail_ = parsed - 1;
    }
    document_.duplicated_.shrink_to_fit();
    // Looked up by section, then by header, to find a header's next one.
    std::vector<ProfileDocument::HeaderLink>& continued = document_.continuedHeaders_;
    for (const RecordTable::Continued& header : document_.records_.continuedHeaders()) {
        continued.push_back({header.section, header.header});
    }
    std::sort(continued.begin(), continued.end());
}

} // namespace vos
