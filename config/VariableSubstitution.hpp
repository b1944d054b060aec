// VariableSubstitution replaces the `$(name)` variables of one 8-bit text by the values that a
// caller-supplied source gives. One object resolves one text on one thread; it holds no lock and
// calls the source with none held.
//
// Names are matched without regard to ASCII letter case: the up to 11 bytes after "$(" are
// lower-cased and the first variable whose match text (name and closing parenthesis) they begin
// with is taken; its span, the bytes replaced from the dollar sign on, is 2 + the match length.
// After a replacement, scanning resumes at the first byte of the inserted value, so a value that
// holds variables has them resolved in turn; after a "$(" that is not replaced it resumes two bytes
// later. A variable that is unknown, unterminated or has no value stays in the text unchanged.
//
// Resolution always ends, because of two bounds:
// - Nesting: every byte has a level. The given text starts at the level passed to the
//   constructor; the bytes of an inserted value lie one level deeper than the deepest byte of the
//   variable they replace. A variable whose value would lie deeper than MaxDepth is not replaced.
// - Length: a replacement that would make the text longer than MaxLength bytes is not made.
// A variable left alone because of a bound stays in the text exactly as an unresolvable one does,
// and reachedBound() tells that it happened.
#pragma once

#include "runtime/String.hpp"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class VariableSubstitution {
public:
    /// The deepest level that a replaced value may have.
    static constexpr unsigned MaxDepth = 8;
    /// The longest text, in bytes, that a replacement may produce.
    static constexpr std::size_t MaxLength = 65536;

    /// The variables in the order in which their match texts are tested.
    enum class Variable : std::uint8_t {
        Inst,           ///< "inst)"
        User,           ///< "user)"
        Prog,           ///< "prog)"
        InstUrl,        ///< "insturl)"
        UserUrl,        ///< "userurl)"
        ProgUrl,        ///< "progurl)"
        Path,           ///< "path)"
        Lang,           ///< "lang)"
        LangId,         ///< "langid)"
        SysLangId,      ///< "syslangid)"
        BookmarkDirUrl, ///< "bmkdirurl)"
        WorkDirUrl,     ///< "workdirurl)"
        ExplorerDirUrl, ///< "expldirurl)"
        VLang,          ///< "vlang)"
    };

    /// What a source answers for one variable: its value, or none when it has none. reachedBound
    /// reports that a bound kept the value from being formed (a nested resolution hit it).
    struct Lookup {
        std::optional<String> value;
        bool reachedBound = false;
    };

    /// Gives the value of a variable whose bytes will lie at the given level; a source that
    /// resolves the value by a nested substitution starts that one at this level.
    using ValueSource = std::function<Lookup(Variable variable, unsigned level)>;

    /// Prepares the resolution of text, whose bytes lie at level.
    VariableSubstitution(const String& text, unsigned level);

    VariableSubstitution(const VariableSubstitution&) = delete;
    VariableSubstitution& operator=(const VariableSubstitution&) = delete;

    /// Resolves the whole text, asking source for each variable it meets; exceptions of the source
    /// pass to the caller.
    void run(const ValueSource& source);
    /// Like run, but ends at the first bound met, leaving result() incomplete: for a nested
    /// resolution whose result is discarded once it meets a bound. A text that names itself n
    /// times would otherwise cost n to the power MaxDepth lookups before its result is dropped.
    void runUntilBound(const ValueSource& source);

    /// The resolved text (after run).
    [[nodiscard]] String result() const { return String(done_); }
    /// Whether a bound left some variable unresolved.
    [[nodiscard]] bool reachedBound() const { return reachedBound_; }

private:
    /// The variable whose match text begins lowerName, the lower-cased text after "$(".
    [[nodiscard]] static std::optional<Variable> match(std::string_view lowerName);
    /// The number of bytes that the variable replaces, counted from the dollar sign.
    [[nodiscard]] static std::size_t spanOf(Variable variable);

    /// Scans the text, ending early at the first bound when stopAtBound is set.
    void scan(const ValueSource& source, bool stopAtBound);
    /// Whether the unscanned text begins with "$(".
    [[nodiscard]] bool atOpening() const;
    /// Up to 11 bytes of the unscanned text after its "$(", lower-cased.
    [[nodiscard]] std::string nameAfterOpening() const;
    /// Moves count bytes (at most what is left) from the unscanned text to the result.
    void advance(std::size_t count);
    /// Replaces the variable at the start of the unscanned text when a value may and can be had.
    [[nodiscard]] bool replace(Variable variable, const ValueSource& source);
    /// The deepest level among the first count unscanned bytes.
    [[nodiscard]] unsigned deepestLevel(std::size_t count) const;

    std::string done_;
    // The unscanned text and the levels of its bytes, both reversed, so that the next byte is at
    // the back and a replacement costs only the bytes it removes and inserts.
    std::string pending_;
    std::vector<std::uint8_t> pendingLevels_;
    bool reachedBound_ = false;
};
