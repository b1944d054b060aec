// LineScanner cuts the text of a profile file into lines, for ProfileParser to read: it skips a
// byte-order mark, finds each line's end (LF, CRLF or a lone CR) and its first "=", and notes the
// file's first line ending. One vectorised pass over the text (ByteCensus) marks every LF, CR and
// "=" in a map of one bit per byte, from which each line is cut without searching the text again,
// and counts what sizes the model once (estimate()). It reads a text its caller owns and keeps
// alive; not locked, each scanner serves one parse.
#pragma once

#include "quellon/profile/detail/ByteCensus.hpp"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>

namespace vos {

class LineScanner {
public:
    enum Ending : std::uint8_t { NoEnding, Lf, CrLf, Cr };

    /// One line: its text at [start, start + length), without its ending, and where its first "="
    /// lies (from start; length when it holds none).
    struct Line {
        std::size_t start;
        std::size_t length;
        std::size_t equals;
        Ending ending;
        bool holdsNul; // true when the line's text holds a NUL byte
    };
    /// Upper bounds on what the text can make, for sizing a model before parsing it.
    struct Estimate {
        std::size_t records;  // headers, entries and the runs of other lines around them
        std::size_t sections; // headers
        std::size_t entries;
    };

    /// Scans the size bytes at text.
    LineScanner(const char* text, std::size_t size);
    LineScanner(const LineScanner&) = delete;
    LineScanner& operator=(const LineScanner&) = delete;

    /// The bytes of the ending.
    [[nodiscard]] static std::string_view bytesOf(Ending ending) {
        static constexpr std::string_view bytes[] = {"", "\n", "\r\n", "\r"};
        return bytes[ending];
    }
    /// Bytes of a byte-order mark before the first line (0 or 3).
    [[nodiscard]] std::size_t prefix() const { return prefix_; }
    /// Reads the next line in file order; false at the end of the text.
    [[nodiscard]] bool next(Line& line) { return cut(cursor_, line); }
    /// Calls take(line) for every line not read yet, in file order. Faster than next() in a
    /// loop: the cursor stays in registers while take runs.
    template <typename Take>
    void forEachLine(Take take) {
        Cursor cursor = cursor_;
        for (Line line{}; cut(cursor, line);) {
            take(line);
        }
        cursor_ = cursor;
    }
    /// The ending of the first line that has one among the lines read so far, or NoEnding.
    [[nodiscard]] Ending firstEnding() const { return cursor_.firstEnding; }
    /// Upper bounds from the counts of "[" and "=" in the text.
    [[nodiscard]] Estimate estimate() const;

private:
    /// Where the reading of the lines stands.
    struct Cursor {
        std::size_t at;     // start of the next line
        std::size_t word;   // the map word being read
        std::uint64_t bits; // its marks not taken yet
        Ending firstEnding; // see firstEnding()
    };

    /// Reads the line at cursor and moves cursor past it; false at the end of the text. Inline:
    /// it runs once per line of every file opened.
    [[nodiscard]] bool cut(Cursor& cursor, Line& line) const {
        if (cursor.at >= size_) {
            return false;
        }
        // The first mark of the line is its "=" or its end; further "=" belong to the value.
        const std::size_t first = nextMark(cursor);
        std::size_t end = first;
        while (end < size_ && text_[end] == '=') {
            end = nextMark(cursor);
        }
        const Ending ending = endingAt(end);
        if (ending == CrLf) {
            static_cast<void>(nextMark(cursor)); // the LF of the pair
        }
        if (cursor.firstEnding == NoEnding) {
            cursor.firstEnding = ending;
        }
        line = Line{cursor.at, end - cursor.at, first - cursor.at, ending,
                    containsNul_ && findByte(cursor.at, end, '\0') < end};
        cursor.at = end + bytesOf(ending).size();
        return true;
    }
    /// The offset of the next marked byte (LF, CR or "=") that cursor has not taken yet, or
    /// size_; takes it.
    [[nodiscard]] std::size_t nextMark(Cursor& cursor) const {
        while (cursor.bits == 0) {
            if (++cursor.word >= words_) {
                return size_;
            }
            cursor.bits = marks_[cursor.word];
        }
        const std::size_t mark =
            cursor.word * 64 + static_cast<std::size_t>(std::countr_zero(cursor.bits));
        cursor.bits &= cursor.bits - 1;
        return mark;
    }
    /// The ending that starts at end, a line's end: the LF or CR marked there, or none at the end
    /// of the text (a CR last in the text stands alone).
    [[nodiscard]] Ending endingAt(std::size_t end) const {
        if (end == size_) {
            return NoEnding;
        }
        if (text_[end] == '\n') {
            return Lf;
        }
        return end + 1 < size_ && text_[end + 1] == '\n' ? CrLf : Cr;
    }
    /// Offset of the first c in the text's [from, to), or to when there is none.
    [[nodiscard]] std::size_t findByte(std::size_t from, std::size_t to, char c) const {
        if (from == to) {
            return to;
        }
        const void* found = std::memchr(text_ + from, c, to - from);
        return found ? static_cast<std::size_t>(static_cast<const char*>(found) - text_) : to;
    }

    const char* text_;
    std::size_t size_;
    std::size_t prefix_;
    std::size_t words_;
    std::unique_ptr<std::uint64_t[]> marks_; // ByteCensus's map of the LF, CR and "=" bytes
    ByteCensus::Counts census_;              // taken with the map, over the whole text
    bool containsNul_;                       // false: no line needs a search for NUL
    Cursor cursor_;
};

} // namespace vos
