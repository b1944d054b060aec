// Every method of the byte census (the word-at-a-time fallback and each vectorised form that this
// processor runs) answers what a byte-by-byte count answers: at every length around the widths
// of their steps, at every start offset, and for bytes that share the low seven bits of the bytes
// counted.
#include "quellon/profile/detail/ByteCensus.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace {

using vos::ByteCensus;

/// The counts, one byte at a time.
ByteCensus::Counts reference(const std::string& text) {
    ByteCensus::Counts counts;
    for (const char c : text) {
        counts.equals += c == '=' ? 1U : 0U;
        counts.brackets += c == '[' ? 1U : 0U;
        counts.cr = counts.cr || c == '\r';
        counts.nul = counts.nul || c == '\0';
    }
    return counts;
}

/// The methods this processor runs.
std::vector<ByteCensus::Method> methods() {
    std::vector<ByteCensus::Method> found;
    for (const ByteCensus::Method method :
         {ByteCensus::Method::Word, ByteCensus::Method::Sse2, ByteCensus::Method::Avx2}) {
        if (ByteCensus::runs(method)) {
            found.push_back(method);
        }
    }
    return found;
}

/// Expects every method to count text, read from each start offset up to 32, as the reference.
void expectAllAgree(const std::string& text) {
    for (std::size_t start = 0; start <= std::min<std::size_t>(32, text.size()); ++start) {
        const std::string part = text.substr(start);
        for (const ByteCensus::Method method : methods()) {
            EXPECT_EQ(ByteCensus::of(part.data(), part.size(), method), reference(part))
                << "method " << static_cast<int>(method) << ", from " << start << " of "
                << text.size() << " bytes";
        }
    }
}

TEST(ByteCensus, TheWordMethodAlwaysRunsAndTheFastestIsOneThatRuns) {
    EXPECT_TRUE(ByteCensus::runs(ByteCensus::Method::Word));
    EXPECT_TRUE(ByteCensus::runs(ByteCensus::fastest()));
}

TEST(ByteCensus, EveryMethodCountsAsOneByteAtATime) {
    struct Case {
        const char* reason;
        std::string text;
    };
    const std::string block(40, 'a');
    const Case cases[] = {
        {"empty", ""},
        {"shorter than a word", "[a]=\r"},
        {"a CR only in the tail after the last whole block", block + block + "\r"},
        {"a NUL only inside a block", std::string("ab\0cd", 5) + block},
        {"bytes with the low seven bits of '=', '[', CR and NUL",
         std::string("\xBD\xDB\x8D\x80\xBD\xDB\x8D\x80") + block},
        {"nothing but counted bytes", std::string(100, '=') + std::string(100, '[')},
        {"profile lines with CRLF", "[Section]\r\nName=Value\r\nOther = x = y\r\n"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.reason);
        expectAllAgree(test.text);
    }
}

TEST(ByteCensus, RandomTextsOfEveryLengthAroundTheStepWidths) {
    std::mt19937 random(23);
    const std::string alphabet("=[\r\n\0a\xBD\xDB", 8);
    for (std::size_t length = 0; length < 200; ++length) {
        std::string text;
        for (std::size_t at = 0; at < length; ++at) {
            text += alphabet[random() % alphabet.size()];
        }
        expectAllAgree(text);
    }
}

} // namespace
