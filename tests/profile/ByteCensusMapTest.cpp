// The map of line ends and "=" that the byte census writes, by every method this processor runs
// (the word-at-a-time fallback and each vectorised form): it marks exactly the LF, CR and "="
// bytes at every length around the 64-byte step and at every start offset, with the same counts
// as the census without a map; and LineScanner cuts lines from it as a byte-by-byte reading does.
#include "quellon/profile/detail/ByteCensus.hpp"
#include "quellon/profile/detail/LineScanner.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace {

using vos::ByteCensus;
using vos::LineScanner;

/// The map, one byte at a time.
std::vector<std::uint64_t> referenceMap(const std::string& text) {
    std::vector<std::uint64_t> map(ByteCensus::mapWords(text.size()));
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (text[at] == '\n' || text[at] == '\r' || text[at] == '=') {
            map[at / 64] |= std::uint64_t{1} << (at % 64);
        }
    }
    return map;
}

/// Expects every method to map and count text, read from each start offset up to 64, as the
/// reference and the census without a map do.
void expectMapsAgree(const std::string& text) {
    for (std::size_t start = 0; start <= std::min<std::size_t>(64, text.size()); ++start) {
        const std::string part = text.substr(start);
        for (const ByteCensus::Method method :
             {ByteCensus::Method::Word, ByteCensus::Method::Sse2, ByteCensus::Method::Avx2}) {
            if (!ByteCensus::runs(method)) {
                continue;
            }
            std::vector<std::uint64_t> map(ByteCensus::mapWords(part.size()), ~std::uint64_t{0});
            const ByteCensus::Counts counts =
                ByteCensus::scan(part.data(), part.size(), method, map.data());
            EXPECT_EQ(map, referenceMap(part)) << "method " << static_cast<int>(method) << ", from "
                                               << start << " of " << text.size();
            EXPECT_EQ(counts, ByteCensus::of(part.data(), part.size(), method));
        }
    }
}

TEST(ByteCensusMap, EveryMethodMarksTheLineEndsAndEqualsAsOneByteAtATime) {
    struct Case {
        const char* reason;
        std::string text;
    };
    const std::string block(70, 'a');
    const Case cases[] = {
        {"empty", ""},
        {"shorter than a step", "[a]\nb=c\r\n"},
        {"a mark in the last byte of a step and the first of the next",
         std::string(63, 'a') + "\n=" + block},
        {"marks only in the tail after the last whole step", block + "x=\r"},
        {"bytes with the low seven bits of LF, CR and '='", std::string("\x8A\x8D\xBD") + block},
        {"nothing but marked bytes", std::string(100, '\n') + std::string(100, '=')},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.reason);
        expectMapsAgree(test.text);
    }
}

TEST(ByteCensusMap, RandomTextsOfEveryLengthAroundTheStep) {
    std::mt19937 random(29);
    const std::string alphabet("=[\r\n\0a\x8A\xBD", 8);
    for (std::size_t length = 0; length < 260; ++length) {
        std::string text;
        for (std::size_t at = 0; at < length; ++at) {
            text += alphabet[random() % alphabet.size()];
        }
        expectMapsAgree(text);
    }
}

TEST(LineScannerMap, CutsLinesAndFindsTheirFirstEquals) {
    struct Expected {
        std::size_t start;
        std::size_t length;
        std::size_t equals;
        LineScanner::Ending ending;
    };
    struct Case {
        const char* reason;
        std::string text;
        std::vector<Expected> lines;
    };
    const std::string far(70, 'v');
    const Case cases[] = {
        {"an entry with an '=' in its value", "a=b=c\n", {{0, 5, 1, LineScanner::Lf}}},
        {"no '=', then an '=' on the next line",
         "ab\n=\n",
         {{0, 2, 2, LineScanner::Lf}, {3, 1, 0, LineScanner::Lf}}},
        {"CRLF, a lone CR, and no final ending",
         "k=v\r\nx\ry=",
         {{0, 3, 1, LineScanner::CrLf},
          {5, 1, 1, LineScanner::Cr},
          {7, 2, 1, LineScanner::NoEnding}}},
        {"a CR that ends the text stands alone", "a\r", {{0, 1, 1, LineScanner::Cr}}},
        {"a byte-order mark before the first line",
         "\xEF\xBB\xBFk=v\n",
         {{3, 3, 1, LineScanner::Lf}}},
        {"an '=' beyond the first step of the map",
         far + "=" + far + "\nz",
         {{0, 141, 70, LineScanner::Lf}, {142, 1, 1, LineScanner::NoEnding}}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.reason);
        LineScanner scanner(test.text.data(), test.text.size());
        std::size_t count = 0;
        for (LineScanner::Line line{}; scanner.next(line); ++count) {
            ASSERT_LT(count, test.lines.size());
            const Expected& expected = test.lines[count];
            EXPECT_EQ(line.start, expected.start);
            EXPECT_EQ(line.length, expected.length);
            EXPECT_EQ(line.equals, expected.equals);
            EXPECT_EQ(line.ending, expected.ending);
        }
        EXPECT_EQ(count, test.lines.size());
    }
}

} // namespace
