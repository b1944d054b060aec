// RecordTable holds the records of a ProfileDocument (one per section header, per entry and per
// run of the lines between them) in 8 bytes each for the records parsed from the file: their
// start in the text and a word that says what they are and, for an entry, its section. A parsed
// record ends where the next one starts (the parsed records cover the text without gaps), and its
// line ending is read from its last bytes, so neither is stored. A record that a change gives
// another extent or text (a replaced value, a split run, an added line ending) moves into a full
// record kept apart; records made after parsing are full records from the start. Owned by its
// ProfileDocument; not locked, the document's owner serialises all calls.
#pragma once

#include "quellon/profile/detail/LineScanner.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace vos {

class RecordTable {
public:
    enum Kind : std::uint8_t { Passive, Header, Entry, Removed };
    using Ending = LineScanner::Ending;
    /// The section of a record that belongs to none (passive runs).
    static constexpr std::uint32_t NoSection = UINT32_MAX;

    /// One record: its text at [offset, offset + length) of the original text, or of the added
    /// text when added, followed by its ending; what it is; its section (for a header, the
    /// section it opens or continues; NoSection for a passive run).
    struct Record {
        std::size_t offset;
        std::uint32_t length;
        std::uint32_t section;
        Kind kind;
        Ending ending;
        bool added;
    };

    /// A table over text, which the caller keeps alive as long as the table.
    explicit RecordTable(const char* text)
        : text_(text) {}
    RecordTable(const RecordTable&) = delete;
    RecordTable& operator=(const RecordTable&) = delete;

    /// Room for count parsed records, reserved once; space never reached is never touched.
    void reserve(std::size_t count) { parsed_.reserve(count); }
    /// Adds the parsed record of the text [start, end), its ending included (records are added
    /// in text order); section is the section of an entry or of a header. Inline for entries,
    /// which most records are.
    void addParsed(std::size_t start, std::size_t end, Kind kind, std::uint32_t section) {
        if (kind != Entry) {
            addParsedOther(start, end, kind, section);
            return;
        }
        // Sections are the ids of their first headers, which lie below 2^31 in a text below
        // 4 GiB: a header or an entry takes three bytes with its ending, and a passive run lies
        // only between them, so records take two bytes each at least.
        textEnd_ = end;
        parsed_.push_back(Parsed{static_cast<std::uint32_t>(start), section});
    }
    /// Extends the last parsed record to end: a passive line joins the run before it.
    void extendLast(std::size_t end) { textEnd_ = end; }
    /// The kind of the last parsed record; the table must hold one.
    [[nodiscard]] Kind lastParsedKind() const { return kind(count() - 1); }
    /// The headers that continue a section opened further up, with that section, in file order.
    struct Continued {
        std::uint32_t header;
        std::uint32_t section;
        friend auto operator<=>(const Continued&, const Continued&) = default;
    };
    [[nodiscard]] const std::vector<Continued>& continuedHeaders() const { return repeated_; }

    /// Records in all, parsed and later.
    [[nodiscard]] std::uint32_t count() const {
        return static_cast<std::uint32_t>(parsed_.size() + later_.size());
    }
    [[nodiscard]] Record get(std::uint32_t id) const;
    /// Where a record's text lies, without its ending: what a lookup needs of it.
    struct Extent {
        std::size_t offset;
        std::uint32_t length;
        bool added;
    };
    /// The extent of record id and, for a parsed record, its ending: what a lookup compares
    /// names with, read without touching the text.
    [[nodiscard]] Extent span(std::uint32_t id) const {
        if (id < parsed_.size()) {
            const Parsed parsed = parsed_[id];
            if (parsed.word < MovedTag || parsed.word >= TagBase) {
                return Extent{parsed.offset, static_cast<std::uint32_t>(endOf(id) - parsed.offset),
                              false};
            }
        }
        return fullExtent(id);
    }
    /// The extent of record id; inline, as every lookup asks it for the value it answers.
    [[nodiscard]] Extent extent(std::uint32_t id) const {
        if (id < parsed_.size()) {
            const Parsed parsed = parsed_[id];
            if (parsed.word < MovedTag || parsed.word >= TagBase) {
                const std::size_t end = endOf(id);
                const std::size_t ending =
                    LineScanner::bytesOf(endingBefore(parsed.offset, end)).size();
                return Extent{parsed.offset,
                              static_cast<std::uint32_t>(end - parsed.offset - ending), false};
            }
        }
        return fullExtent(id);
    }
    [[nodiscard]] Kind kind(std::uint32_t id) const {
        if (id >= parsed_.size()) {
            return later_[id - parsed_.size()].kind;
        }
        const std::uint32_t word = parsed_[id].word;
        if (word < MovedTag) {
            return Entry;
        }
        if (word < TagBase) {
            return moved_[word - MovedTag].kind;
        }
        return static_cast<Kind>(word - TagBase);
    }
    [[nodiscard]] std::uint32_t section(std::uint32_t id) const {
        return id < parsed_.size() && parsed_[id].word < MovedTag ? parsed_[id].word
                                                                  : otherSection(id);
    }
    /// Stores record as record id.
    void set(std::uint32_t id, const Record& record);
    /// Marks record id removed; it keeps its extent.
    void remove(std::uint32_t id);
    /// Adds a record made after parsing; answers its id.
    std::uint32_t add(const Record& record) {
        later_.push_back(record);
        return count() - 1;
    }

private:
    /// A parsed record: its start and a word that is the section of an entry (below MovedTag),
    /// MovedTag + the index of its full record in moved_, or TagBase + the kind of a header, a
    /// passive run or a removed record.
    struct Parsed {
        std::uint32_t offset;
        std::uint32_t word;
    };
    static constexpr std::uint32_t MovedTag = 0x80000000U;
    static constexpr std::uint32_t TagBase = 0xC0000000U;

    /// The end of the parsed record id, its ending included.
    [[nodiscard]] std::size_t endOf(std::uint32_t id) const {
        return id + 1 < parsed_.size() ? parsed_[id + 1].offset : textEnd_;
    }
    /// The ending of the bytes [start, end) of the text, which end a record.
    [[nodiscard]] Ending endingBefore(std::size_t start, std::size_t end) const {
        if (end == start || (text_[end - 1] != '\n' && text_[end - 1] != '\r')) {
            return LineScanner::NoEnding;
        }
        if (text_[end - 1] == '\r') {
            return LineScanner::Cr;
        }
        return end - start >= 2 && text_[end - 2] == '\r' ? LineScanner::CrLf : LineScanner::Lf;
    }
    /// The extent of a record that is no unchanged parsed record.
    [[nodiscard]] Extent fullExtent(std::uint32_t id) const {
        const Record& record =
            id < parsed_.size() ? moved_[parsed_[id].word - MovedTag] : later_[id - parsed_.size()];
        return Extent{record.offset, record.length, record.added};
    }
    /// addParsed() of a header, a passive run or a removed record.
    void addParsedOther(std::size_t start, std::size_t end, Kind kind, std::uint32_t section);
    /// section() of a record that is no parsed entry.
    [[nodiscard]] std::uint32_t otherSection(std::uint32_t id) const;
    /// Gives the parsed record id the full record's form.
    void move(std::uint32_t id, const Record& record);

    const char* text_;
    std::size_t textEnd_ = 0; // the end of the last parsed record
    std::vector<Parsed> parsed_;
    std::vector<Record> moved_;
    std::vector<Record> later_;
    std::vector<Continued> repeated_; // in file order, so sorted by header
};

} // namespace vos
