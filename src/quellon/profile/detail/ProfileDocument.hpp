// ProfileDocument is the in-memory model of one profile file: the file's bytes, one record per
// section header, per entry and per run of the lines between them that take no part in lookups
// (blank lines, comments, duplicates, other lines; RecordTable keeps them small), and hash indexes
// from section and entry names to them. A section is known by its first header's record, and its
// name is read from that header's line. It keeps every byte so that unchanged lines are written
// back as they were, at a cost per record rather than per line. A ProfileParser builds it from the
// text, with the speed devices of parsing (LineScanner, PrefetchQueue); NameIndex keeps its
// lookups fast. Owned by OProfile; not locked, its owner serialises all calls. Names and values
// passed in must already be trimmed and storable (see ProfileSyntax).
#pragma once

#include "quellon/profile/detail/EntryLayouts.hpp"
#include "quellon/profile/detail/LineScanner.hpp"
#include "quellon/profile/detail/NameIndex.hpp"
#include "quellon/profile/detail/ProfileSyntax.hpp"
#include "quellon/profile/detail/RecordTable.hpp"
#include "quellon/profile/detail/RunLines.hpp"
#include "quellon/runtime/CaseFold.hpp"
#include "quellon/runtime/ProfileName.hpp"

#include <algorithm>
#include <compare>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace vos {

class ProfileDocument {
public:
    /// The profile held by the size bytes of text.
    ProfileDocument(std::unique_ptr<char[]> text, std::size_t size);
    ProfileDocument(const ProfileDocument&) = delete;
    ProfileDocument& operator=(const ProfileDocument&) = delete;

    /// The value of the entry, or nothing; the view lasts until the next change.
    [[nodiscard]] std::optional<std::string_view> value(std::string_view section,
                                                        std::string_view entry) const;
    [[nodiscard]] bool hasSection(std::string_view section) const;
    /// Stores the value, adding section and entry when missing; false when it was stored already.
    bool set(std::string_view section, std::string_view entry, std::string_view value);
    /// Removes every line of the entry; false when there was none.
    bool remove(std::string_view section, std::string_view entry);
    /// Removes the section's headers and the blank lines below them when it holds no entry and
    /// every other line of it is blank (a comment, even after a header's "]", or any other line
    /// keeps it); the section is then no longer listed. False when it was kept or is missing.
    bool removeSection(std::string_view section);
    /// Calls visit(value) for every copy of the entry in the section, in file order: the one
    /// that value() reads, then the later ones that a hand-written file repeats.
    template <typename Visit>
    void forEachValue(std::string_view section, std::string_view entry, Visit visit) const {
        const std::uint32_t id = findSection(section);
        const std::uint32_t first = id == NoSection ? NoRecord : findEntry(id, entry);
        if (first == NoRecord) {
            return;
        }
        visit(ProfileSyntax::entryValue(recordText(first)));
        if (!isDuplicated(first)) {
            return;
        }
        forEachRecordOf(id, [&](std::uint32_t record) {
            if (records_.kind(record) == Passive) {
                forEachCopy(recordText(record), id, entry, visit);
            }
        });
    }

    /// Calls visit(name) for each section, in file order.
    template <typename Visit>
    void forEachSection(Visit visit) const {
        for (std::uint32_t record = head_; record != NoRecord; record = next(record)) {
            if (records_.kind(record) == Header && records_.section(record) == record) {
                visit(sectionName(record));
            }
        }
    }
    /// Calls visit(name) for each entry of the section, in file order; nothing when missing.
    template <typename Visit>
    void forEachEntry(std::string_view section, Visit visit) const {
        const std::uint32_t id = findSection(section);
        if (id == NoSection) {
            return;
        }
        forEachRecordOf(id, [&](std::uint32_t record) {
            if (records_.kind(record) == Entry) {
                visit(entryNameOf(record));
            }
        });
    }

    /// The cursor that a listing answers after its last name.
    static constexpr std::uint64_t ListEnd = UINT64_MAX;
    /// Calls add(name) for each section from cursor on (0: the first), in file order, while add
    /// answers true; answers the cursor of the section that add refused, or ListEnd. Cursors
    /// are record numbers: a change between two calls may skip or repeat a name, never more.
    template <typename Add>
    std::uint64_t addSectionsFrom(std::uint64_t cursor, Add add) const {
        std::uint32_t record = cursor == 0 ? head_ : static_cast<std::uint32_t>(cursor - 1);
        for (; record != NoRecord && record < records_.count(); record = next(record)) {
            if (records_.kind(record) == Header && records_.section(record) == record &&
                !add(sectionName(record))) {
                return std::uint64_t{record} + 1;
            }
        }
        return ListEnd;
    }
    /// Calls add(name) for each entry of the section from cursor on (0: the first), in file
    /// order, while add answers true; answers the cursor of the entry that add refused, or
    /// ListEnd, as addSectionsFrom() does.
    template <typename Add>
    std::uint64_t addEntriesFrom(std::string_view section, std::uint64_t cursor, Add add) const {
        const std::uint32_t id = findSection(section);
        std::uint32_t header = cursor == 0 ? id : static_cast<std::uint32_t>(cursor >> 32);
        std::uint32_t record = cursor == 0 ? NoRecord : static_cast<std::uint32_t>(cursor);
        if (id == NoSection || header >= records_.count() ||
            (record != NoRecord && record >= records_.count())) {
            return ListEnd;
        }
        if (cursor == 0) {
            record = next(header);
        }
        while (header != NoRecord) {
            for (; record != NoRecord && records_.kind(record) != Header; record = next(record)) {
                if (records_.kind(record) == Entry && !add(entryNameOf(record))) {
                    return std::uint64_t{header} << 32 | record;
                }
            }
            header = nextHeader(header);
            record = header == NoRecord ? NoRecord : next(header);
        }
        return ListEnd;
    }

    /// True when the model differs from the bytes it was made from or last saved as.
    [[nodiscard]] bool modified() const { return modified_; }
    /// Records that the model's bytes are now on disk.
    void markSaved() { modified_ = false; }
    /// Bytes of added line text that no record holds any longer (replaced or removed since).
    [[nodiscard]] std::size_t abandonedTextSize() const { return abandoned_; }
    /// Hands the file's bytes as the model holds them now to put, in file order, in as few
    /// pieces as it can: unchanged records that follow each other in the text go as one, from
    /// where they lie. A file that had no final line ending when it was read keeps lacking one
    /// (W3): the ending of the last line written is left out.
    void write(const std::function<void(std::string_view)>& put) const;
    /// The file's bytes as the model holds them now, in one buffer.
    [[nodiscard]] std::unique_ptr<char[]> serialize(std::size_t& size) const;
    /// The size of every line the model holds, each with its ending, kept up to date by every
    /// change. It counts the copies of a removed entry (found only when the file is written, and
    /// left out then) and every line's ending, the one that a file without a final line ending
    /// leaves out too, so it may be larger than the size serialize() answers, never smaller.
    [[nodiscard]] std::size_t serializedSize() const { return serializedSize_; }
    /// The size serializedSize() would answer after set(section, entry, value), less the ending
    /// that a file without a final line ending leaves out when the new line is its last: never
    /// smaller than the size serialize() would answer then, and equal to it for a new line at
    /// the end of a file just read.
    [[nodiscard]] std::size_t serializedSizeAfterSet(std::string_view section,
                                                     std::string_view entry,
                                                     std::string_view value) const;

    /// Records that the model differs from the file, for a model made from a text that a change
    /// of the whole file produced (a renamed section).
    void markModified() { modified_ = true; }

private:
    friend class ProfileCheck;
    friend class ProfileParser;

    using Kind = RecordTable::Kind;
    using Record = RecordTable::Record;
    using Ending = LineScanner::Ending;
    static constexpr Kind Passive = RecordTable::Passive;
    static constexpr Kind Header = RecordTable::Header;
    static constexpr Kind Entry = RecordTable::Entry;
    static constexpr Kind Removed = RecordTable::Removed;
    /// No record: the end of the file, or the start when a record goes in before every record.
    static constexpr std::uint32_t NoRecord = UINT32_MAX;
    /// No section: the owner of passive records and of lines after a malformed header.
    static constexpr std::uint32_t NoSection = RecordTable::NoSection;
    /// The split of a section's anchor that means "after the whole record".
    static constexpr std::uint32_t WholeRecord = UINT32_MAX;

    /// Where a new entry of a section goes: after the record, or inside it after split bytes
    /// when the last entry of the section is a duplicate within a Passive run.
    struct Anchor {
        std::uint32_t record;
        std::uint32_t split;
    };

    /// A header that continues a section opened further up, and that section.
    struct HeaderLink {
        std::uint32_t section;
        std::uint32_t header;
        friend auto operator<=>(const HeaderLink&, const HeaderLink&) = default;
    };

    /// Calls visit(record) for every record below each header of the section, in file order.
    template <typename Visit>
    void forEachRecordOf(std::uint32_t section, Visit visit) const {
        for (std::uint32_t header = records_.kind(section) == Header ? section : NoRecord;
             header != NoRecord; header = nextHeader(header)) {
            for (std::uint32_t record = next(header);
                 record != NoRecord && records_.kind(record) != Header; record = next(record)) {
                visit(record);
            }
        }
    }
    /// Calls visit(value) for each line of a Passive run of section that is a copy of the entry,
    /// up to a malformed header (the lines after it belong to no section); a header that repeats
    /// the section's own continues it.
    template <typename Visit>
    void forEachCopy(std::string_view run, std::uint32_t section, std::string_view entry,
                     Visit visit) const {
        RunLines lines(run);
        for (RunLines::Line line{}; lines.next(line);) {
            const std::string_view trimmed = ProfileName::trim(line.text);
            if (!trimmed.empty() && trimmed.front() == '[' && !isOwnHeader(trimmed, section)) {
                return;
            }
            const std::size_t valueStart = ProfileSyntax::matchEntry(line.text, entry);
            if (valueStart != std::string_view::npos &&
                line.text.find('\0') == std::string_view::npos) {
                visit(ProfileSyntax::decodeValue(line.text.substr(valueStart)));
            }
        }
    }
    /// True when the trimmed line is a valid header naming section: inside a run, a header that
    /// repeats the section the run belongs to.
    [[nodiscard]] bool isOwnHeader(std::string_view trimmed, std::uint32_t section) const;
    /// True when nothing of the section is left but its headers and blank lines (and copies of
    /// removed entries, which are left out when the file is written).
    [[nodiscard]] bool holdsOnlyBlankLines(std::uint32_t section) const;
    /// True when every line of the Passive record of section is blank, a removed copy or a bare
    /// header repeating the section.
    [[nodiscard]] bool isBlankRun(std::uint32_t record, std::uint32_t section) const;

    [[nodiscard]] std::string_view recordText(std::uint32_t record) const {
        return textOf(records_.extent(record));
    }
    /// The record's text, followed by its line ending when it is an unchanged parsed record:
    /// enough to compare a name with, and found without reading the text.
    [[nodiscard]] std::string_view recordSpan(std::uint32_t record) const {
        return textOf(records_.span(record));
    }
    [[nodiscard]] std::string_view textOf(const RecordTable::Extent& extent) const {
        const char* base = extent.added ? added_.data() : text_.get();
        return {base + extent.offset, extent.length};
    }
    [[nodiscard]] std::size_t recordEnd(const Record& record) const;
    /// The name of the section: read from its first header's line, so that a section costs no
    /// copy of it.
    [[nodiscard]] std::string_view sectionName(std::uint32_t section) const {
        return ProfileSyntax::headerName(recordText(section));
    }
    /// True when the entry record has further copies in the file (F6).
    [[nodiscard]] bool isDuplicated(std::uint32_t record) const {
        return record < duplicated_.size() && duplicated_[record];
    }
    /// Where a new entry of the section goes, worked out on first use and kept from then on.
    [[nodiscard]] Anchor anchorOf(std::uint32_t section) const;
    /// The anchor of the section as the file has it: its last entry line, or its first header.
    [[nodiscard]] Anchor findAnchor(std::uint32_t section) const;
    /// The offset after the last line of the run that is an entry line of section, or
    /// WholeRecord when there is none; lost is set when a malformed header ends the section's
    /// lines inside the run.
    [[nodiscard]] std::uint32_t lastEntryLineIn(std::uint32_t run, std::uint32_t section,
                                                bool& lost) const;
    [[nodiscard]] std::string_view entryNameOf(std::uint32_t record) const;
    [[nodiscard]] std::uint32_t findSection(std::string_view name) const {
        return findSection(name, CaseFold::hash(name));
    }
    /// The section of that name, whose hash is given, or NoSection.
    [[nodiscard]] std::uint32_t findSection(std::string_view name, std::uint64_t hash) const;
    [[nodiscard]] std::uint32_t findEntry(std::uint32_t section, std::string_view name) const {
        std::size_t valueStart = 0;
        return findEntry(section, name, entryHash(section, name), valueStart);
    }
    /// The record of the entry of that name and hash in section, or NoRecord; valueStart is then
    /// the offset of its value in the record's text.
    [[nodiscard]] std::uint32_t findEntry(std::uint32_t section, std::string_view name,
                                          std::uint64_t hash, std::size_t& valueStart) const;
    /// The hash of an entry name in section. It depends on the section's name, not its index,
    /// so that a lookup can compute it before the section is found.
    [[nodiscard]] std::uint64_t entryHash(std::uint32_t section, std::string_view name) const {
        return CaseFold::hash(name, sectionHash(section));
    }
    /// The hash of the section's name: recomputed, as it is needed only for changes (the parser
    /// keeps the current section's, lookups compute it from the name asked for).
    [[nodiscard]] std::uint64_t sectionHash(std::uint32_t section) const {
        return CaseFold::hash(sectionName(section));
    }
    /// The key under which removedDuplicates_ holds the entry name of section.
    [[nodiscard]] static std::string duplicateKey(std::uint32_t section, std::string_view name);

    /// The record after record in file order, or NoRecord. Records of the parsed text follow each
    /// other by index; those made later are linked.
    [[nodiscard]] std::uint32_t next(std::uint32_t record) const;
    /// The next header of the section whose header record is, or NoRecord.
    [[nodiscard]] std::uint32_t nextHeader(std::uint32_t header) const;
    /// Makes record, one made after parsing, follow after (NoRecord: the start of the file).
    void link(std::uint32_t after, std::uint32_t record);
    /// Splits the Passive record after split bytes of its text and line endings; the rest
    /// becomes a new record that follows it.
    void splitRun(std::uint32_t record, std::size_t split);

    /// Appends head and, when given, value as a line writes it to the added text; answers
    /// where it starts.
    std::size_t appendText(std::string_view head, const std::string_view* value);
    /// Gives the entry record value, keeping its line up to the value and its line ending.
    void replaceValue(std::uint32_t record, std::string_view value);
    /// Adds a record holding head and, when given, value as a line writes it, after the record
    /// after (at the start when NoRecord); returns its index.
    std::uint32_t insertRecord(std::uint32_t after, std::string_view head,
                               const std::string_view* value, Kind kind, std::uint32_t section);
    /// Gives the last record, which has no line ending, the file's own; answers the record
    /// that now ends the file (the last line of a run split off from it).
    std::uint32_t endLastRecord(std::uint32_t record);
    /// True when record is a line of the file, not removed, without a line ending: the last line
    /// of a file without a final line ending, which a line added after it ends.
    [[nodiscard]] bool isUnendedLine(std::uint32_t record) const;
    /// Adds a section header at the end of the file; returns the new section.
    std::uint32_t appendSection(std::string_view name);
    void appendEntry(std::uint32_t section, std::string_view name, std::string_view value);
    /// The line of a new entry of section with the written (quoted) value, in the layout of the
    /// section's entries (EntryLayouts).
    [[nodiscard]] std::string newEntryLine(std::uint32_t section, std::string_view name,
                                           std::string_view written) const;

    /// Hands the bytes of a Passive record to put, leaving out the copies of removed entries
    /// that it holds; section is the section its lines belong to, updated past a malformed
    /// header. putLine gets each line's text and its ending.
    void writeRun(std::uint32_t record, std::uint32_t& section,
                  const std::function<void(std::string_view, std::string_view)>& putLine) const;
    /// True when line, inside a run, is a copy of an entry of section that was removed; a
    /// malformed header sets section to NoSection.
    [[nodiscard]] bool isRemovedCopy(std::string_view line, std::uint32_t& section) const;

    std::unique_ptr<char[]> text_;
    std::size_t prefix_ = 0; // bytes of a byte-order mark before the first line
    std::string added_;
    RecordTable records_;
    std::uint32_t parsed_ = 0; // records made from the text at parse; later ones are linked
    std::vector<std::uint32_t> linkedNext_; // the record after each later record, or NoRecord
    std::unordered_map<std::uint32_t, std::uint32_t> insertedAfter_; // parsed record -> later
    // Sorted by section, then header: 8 bytes per repeated header, where a map node would take
    // several times that (a file of a million repeated headers).
    std::vector<HeaderLink> continuedHeaders_;
    std::unordered_set<std::string> removedDuplicates_; // entries whose copies are gone
    std::uint32_t head_ = NoRecord;
    std::uint32_t tail_ = NoRecord;
    std::vector<bool> duplicated_; // by record: an entry with later copies (F6)
    mutable std::unordered_map<std::uint32_t, Anchor> anchors_; // sections' anchors, once used
    NameIndex sectionIndex_;
    NameIndex entryIndex_;
    Ending newline_ = LineScanner::Lf;
    // Counted when a new entry first needs them, also from the const size forecast.
    mutable EntryLayouts layouts_;
    // The file had no final line ending when it was read: serialize() leaves out the ending of
    // the last line it writes (W3), until the file is emptied of every line.
    bool unended_ = false;
    bool modified_ = false;
    std::size_t serializedSize_ = 0;
    std::size_t abandoned_ = 0; // see abandonedTextSize()
};

} // namespace vos
