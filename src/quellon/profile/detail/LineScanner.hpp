// LineScanner cuts the text of a profile file into lines, for ProfileParser to read: it skips a
// byte-order mark, finds each line's end (LF, CRLF or a lone CR) and notes the file's first line
// ending. It also carries the devices that keep this fast: hints about the whole text that spare
// searches on every line, and upper bounds from which the model is sized once, both from one
// vectorised pass over the text (ByteCensus). It reads a text its
// caller owns and keeps alive; not locked, each scanner serves one parse.
#pragma once

#include "quellon/profile/detail/ByteCensus.hpp"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace vos {

class LineScanner {
public:
    enum Ending : std::uint8_t { NoEnding, Lf, CrLf, Cr };

    /// One line: its text at [start, start + length), without its ending.
    struct Line {
        std::size_t start;
        std::size_t length;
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
    /// Reads the next line in file order; false at the end of the text. Inline: it runs once per
    /// line of every file opened.
    [[nodiscard]] bool next(Line& line) {
        if (at_ >= size_) {
            return false;
        }
        // lf_ is kept across lines, so that lines ended by a lone CR do not search for it again.
        if (lf_ < at_) {
            lf_ = findByte(at_, size_, '\n');
        }
        std::size_t end = lf_;
        Ending ending = lf_ < size_ ? Lf : NoEnding;
        if (containsCr_) {
            const std::size_t cr = findByte(at_, lf_, '\r');
            if (cr < lf_) {
                end = cr;
                // lf_ == size_ means no LF follows: a CR that ends the file stands alone.
                ending = (cr + 1 == lf_ && lf_ < size_) ? CrLf : Cr;
            }
        }
        if (firstEnding_ == NoEnding) {
            firstEnding_ = ending;
        }
        line = Line{at_, end - at_, ending, containsNul_ && findByte(at_, end, '\0') < end};
        at_ = end + bytesOf(ending).size();
        return true;
    }
    /// The ending of the first line that has one among the lines read so far, or NoEnding.
    [[nodiscard]] Ending firstEnding() const { return firstEnding_; }
    /// Upper bounds from the counts of "[" and "=" in the text.
    [[nodiscard]] Estimate estimate() const;

private:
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
    std::size_t at_;            // start of the next line
    std::size_t lf_;            // the first LF at or after some earlier line start, or size_
    ByteCensus::Counts census_; // taken once, over the whole text
    bool containsCr_;           // false: no line needs a search for CR
    bool containsNul_;          // false: no line needs a search for NUL
    Ending firstEnding_ = NoEnding;
};

} // namespace vos
