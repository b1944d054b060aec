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
// Every byte of the text and of the values inserted is scanned once: the bytes between variables
// are copied to the result in blocks, and a replacement drops the bytes it removes and scans the
// value where its answer is kept (a value without a dollar sign, which holds no variable, goes to
// the result at once), so the work is linear in the text plus the values inserted.
// Resolution always ends, because of two bounds:
// - Nesting: every byte has a level. The given text starts at the level passed to the
//   constructor; the bytes of an inserted value lie one level deeper than the deepest byte of the
//   variable they replace. A variable whose value would lie deeper than MaxDepth is not replaced
//   (and its value is not asked for); scanning goes on after it.
// - Growth: the text may grow by at most MaxGrowth bytes over the length it was given with, so
//   that a text of any length resolves whole while an expansion bomb stays small. The first
//   replacement that would pass that length is not made, and scanning ends there: that variable
//   and all the text after it stay as they are. Each substitution has its own bound, so a
//   nested one (a directory entry's) counts from the entry's text.
// A variable left alone because of a bound stays in the text exactly as an unresolvable one does,
// and reachedBound() tells that it happened.
//
// Directory variables. Given a DirectoryMemo, the substitution asks the source for a directory
// variable ($(bmkdirurl), $(workdirurl), $(expldirurl)) only once per level and keeps the answer
// there for every later occurrence at that level, in this text and in the nested substitutions
// that share the memo: the source must give such a variable the same answer at the same level
// throughout one call. A kept value that would pass the growth bound costs no copy.
//
// Call values. Given also a CallValues, the substitution asks the source for each other variable
// that the CallValues keeps only once in the call it serves, and takes the kept answer for every
// later occurrence at any level: the source must give such a variable one answer throughout the
// call, whatever the level.
#pragma once

#include "quellon/runtime/String.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <forward_list>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

class CallValues;
class DirectoryMemo;

class VariableSubstitution {
public:
    /// The deepest level that a replaced value may have.
    static constexpr unsigned MaxDepth = 8;
    /// How many bytes a text may grow by its replacements (1 MiB).
    static constexpr std::size_t MaxGrowth = std::size_t{1} << 20;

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
    /// reports that a bound kept the value from being formed (a nested resolution hit it). A
    /// source may instead point lasting at a value that it keeps in place and unchanged until the
    /// call ends (value is then empty), which spares a copy; only answers of variables other than
    /// the directory variables may do so, since a DirectoryMemo keeps its answers longer.
    struct Lookup {
        std::optional<String> value;
        bool reachedBound = false;
        const String* lasting = nullptr;
    };

    /// Gives the value of a variable whose bytes will lie at the given level; a source that
    /// resolves the value by a nested substitution starts that one at this level.
    using ValueSource = std::function<Lookup(Variable variable, unsigned level)>;

    /// Prepares the resolution of text, whose bytes lie at level.
    VariableSubstitution(String text, unsigned level);
    /// The same, keeping the directory variables' values in memo, which must outlive this object.
    VariableSubstitution(String text, unsigned level, DirectoryMemo& memo);
    /// The same, keeping also the other variables' answers that values keeps; both must outlive
    /// this object.
    VariableSubstitution(String text, unsigned level, DirectoryMemo& memo, CallValues& values);

    VariableSubstitution(const VariableSubstitution&) = delete;
    VariableSubstitution& operator=(const VariableSubstitution&) = delete;

    /// Resolves the whole text, asking source for each variable it meets; exceptions of the source
    /// pass to the caller.
    void run(const ValueSource& source);
    /// Like run, but ends at the first bound met, leaving result() incomplete: for a nested
    /// resolution whose result is discarded once it meets a bound. A text that names itself n
    /// times would otherwise cost n to the power MaxDepth lookups before its result is dropped.
    void runUntilBound(const ValueSource& source);

    /// Whether variable is one of the three directory variables.
    [[nodiscard]] static bool isDirectory(Variable variable);

    /// The resolved text (after run).
    [[nodiscard]] String result() const { return String(done_); }
    /// The resolved text where it lies, valid until this object ends (after run).
    [[nodiscard]] std::string_view resultText() const { return done_; }
    /// The value that lookup gives, if any.
    [[nodiscard]] static std::optional<std::string_view> valueOf(const Lookup& lookup);
    /// Whether a bound left some variable unresolved.
    [[nodiscard]] bool reachedBound() const { return reachedBound_; }

private:
    /// A stretch of unscanned text whose bytes all lie at one level: the rest of the given text,
    /// or of a value inserted. Never empty while it is on the stack.
    struct Stretch {
        std::string_view text;
        std::uint8_t level;
    };

    /// The variable whose match text begins lowerName, the lower-cased text after "$(".
    [[nodiscard]] static std::optional<Variable> match(std::string_view lowerName);
    /// The number of bytes that the variable replaces, counted from the dollar sign.
    [[nodiscard]] static std::size_t spanOf(Variable variable);

    /// Scans the text, ending early at the first bound when stopAtBound is set.
    void scan(const ValueSource& source, bool stopAtBound);
    /// Copies the unscanned bytes before the next "$" of the top stretch to the result, in one
    /// block; answers whether that "$" is there.
    bool copyToDollar();
    /// Copies up to size unscanned bytes, across stretches, into out; answers how many.
    std::size_t peek(char* out, std::size_t size) const;
    /// The variable named after the "$(" at the start of the unscanned text, if any, its name
    /// lower-cased into a buffer on the stack.
    [[nodiscard]] std::optional<Variable> variableAtOpening() const;
    /// Moves count unscanned bytes (at most what is left) to the result.
    void advance(std::size_t count);
    /// Drops count unscanned bytes (at most what is left).
    void drop(std::size_t count);
    /// Replaces the variable at the start of the unscanned text when a value may and can be had.
    [[nodiscard]] bool replace(Variable variable, const ValueSource& source);
    /// What the variable gives at level: kept in the memo or the call values, or asked of source
    /// (and kept when one of them takes it, or else in answers_). Its value stays in place while
    /// this object lives.
    [[nodiscard]] const Lookup& lookUp(Variable variable, unsigned level,
                                       const ValueSource& source);
    /// What source gives for variable at level, kept in the call values; a use of a variable that
    /// may change between calls made in forming it counts as such for every later use.
    [[nodiscard]] const Lookup& lookUpForCall(Variable variable, unsigned level,
                                              const ValueSource& source);
    /// Puts a stretch of unscanned text on top of the stack.
    void push(std::string_view text, unsigned level);
    /// Whether the text may take value in place of span bytes without passing the growth bound.
    [[nodiscard]] bool fits(std::size_t span, std::size_t value) const;
    /// The deepest level among the first count unscanned bytes.
    [[nodiscard]] unsigned deepestLevel(std::size_t count) const;

    // The stack holds at most one stretch per level: a value lies one level deeper than the
    // deepest byte it replaces, and what stays below it is no deeper than those bytes, so the
    // levels grow strictly from the bottom up. Values lie at levels 1 to MaxDepth, and a given
    // text at MaxDepth or deeper takes no values.
    static constexpr std::size_t MaxStretches = MaxDepth + 1;

    std::string text_; // the given text, which the bottom stretch views
    std::string done_;
    // The unscanned text as a stack of stretches: the next byte is the first of the top one,
    // pending_[stretches_ - 1]. A replacement drops the bytes of the variable and pushes the
    // value's stretch, so it costs no copy of the text after it.
    std::array<Stretch, MaxStretches> pending_{};
    std::size_t stretches_ = 0;
    std::size_t pendingSize_ = 0; // bytes in pending_
    // The answers that no memo keeps, in place for the stretches that view their values.
    std::forward_list<Lookup> answers_;
    // The longest the text may become: its given length plus MaxGrowth.
    std::size_t longest_;
    DirectoryMemo* memo_ = nullptr;
    CallValues* callValues_ = nullptr;
    bool reachedBound_ = false;
    // Set when a replacement would have passed the growth bound; scanning ends there.
    bool grownToBound_ = false;
};
