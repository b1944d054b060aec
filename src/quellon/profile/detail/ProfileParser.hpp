// ProfileParser builds a ProfileDocument from the text the document holds: it takes the lines of
// the format (profile/OProfile.hpp) from a LineScanner and gives the document its records,
// sections and indexes. It holds all that only parsing needs (the section being parsed, the
// entries waiting for their index slots), so the document keeps none of it after the load. Made and
// used on the stack by ProfileDocument's constructor; not locked.
#pragma once

#include "quellon/profile/detail/LineScanner.hpp"
#include "quellon/profile/detail/PrefetchQueue.hpp"
#include "quellon/profile/detail/ProfileDocument.hpp"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace vos {

class ProfileParser {
public:
    /// A parser that fills document, which holds its text, size bytes, and nothing else yet.
    ProfileParser(ProfileDocument& document, std::size_t size)
        : document_(document)
        , text_(document.text_.get())
        , size_(size) {}
    ProfileParser(const ProfileParser&) = delete;
    ProfileParser& operator=(const ProfileParser&) = delete;

    /// Reads the whole text into the document.
    void parse();

private:
    using Record = ProfileDocument::Record;
    using TextLine = LineScanner::Line;
    static constexpr std::uint32_t NoRecord = ProfileDocument::NoRecord;
    static constexpr std::uint32_t NoSection = ProfileDocument::NoSection;
    /// The section index is sized for the expected count once this many sections are parsed:
    /// a file of many sections builds it without growing it, while one of a few sections and
    /// many "[" (repeated headers, values) takes no table sized for them.
    static constexpr std::uint32_t SectionsBeforeReserve = 1024;

    /// A line parsed but not yet given a record: an entry whose index slot is being fetched, or
    /// a run of passive lines between such entries. Its text lies at [start, end), its ending
    /// included; an entry's name at nameOffset bytes from start.
    struct PendingLine {
        std::size_t start;
        std::size_t end;
        std::uint64_t hash;
        std::uint32_t nameOffset;
        std::uint32_t nameLength;
        bool entry;
    };

    /// Sizes the records, sections and entry index once for what the text can hold.
    void reserve(const LineScanner::Estimate& estimate);
    /// Takes in a line of the original text. Inlined into the loop over the lines, so that the
    /// scanner's state stays in registers.
    [[gnu::always_inline]] inline void addLine(const TextLine& line);
    /// True when the parser's reading of a line's entry (entry, and its name) is what the
    /// profile's syntax rules read, which the parser reaches by a shorter way; checked by
    /// assertions. A line that holds a NUL byte is no entry either way.
    [[nodiscard]] bool readsAsEntry(const TextLine& line, bool entry, std::string_view name) const;
    /// Adds the record of a "[" line: the header of its section, or a malformed passive line.
    void addHeader(std::string_view trimmed, const TextLine& line);
    /// Adds the record of a valid header that does not repeat the section it is in.
    void addHeaderRecord(std::string_view name, std::uint64_t hash, const TextLine& line);
    /// Queues an entry line of the current section while its index slot is fetched;
    /// addPendingLines() tells it from a duplicate and gives it its record.
    void addEntry(std::string_view name, const TextLine& line);
    /// Adds a passive line: queued behind pending entries, else joined to the last record.
    void addPassive(const TextLine& line);
    /// Joins the passive text [start, end) to the last record when that is a run it continues,
    /// else adds a record for it.
    void appendPassive(std::size_t start, std::size_t end);
    /// Gives every pending line its record in file order, indexing entries as it goes.
    void addPendingLines();
    void addPendingEntry(const PendingLine& entry);
    /// Completes the document once every line is in: its line ending (the file's first, or
    /// NoEnding), its chain of records, its duplicated entries and its repeated headers.
    void finish(LineScanner::Ending firstEnding);

    ProfileDocument& document_;
    const char* text_; // the document's text
    std::size_t size_;
    std::size_t sectionsExpected_ = 0;  // the scanner's estimate of the sections
    std::size_t sections_ = 0;          // the sections parsed so far
    std::uint32_t current_ = NoSection; // the section being parsed (its first header)
    std::uint64_t currentHash_ = 0;     // the hash of its name
    // Entries wait here until their slots have been fetched in the background: one cache miss
    // per entry, overlapped with the parsing of the lines after it.
    PrefetchQueue<PendingLine, 32> pending_;
};

} // namespace vos
