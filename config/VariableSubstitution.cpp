/*
 * Resolves variables with a stack of unscanned bytes: plain bytes are popped to the result, while
 * a recognised variable is popped and its value pushed in its place, to be scanned next. A
 * parallel array of levels must keep the same length as that stack. Lookups of directory variables
 * go through the memo when one was given. A value that would lie too deep leaves its variable in
 * place, whereas one that would make the text too long ends the scanning altogether.
 */
#include "config/VariableSubstitution.hpp"

#include "config/DirectoryMemo.hpp"
#include "runtime/CaseFold.hpp"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace {

using Variable = VariableSubstitution::Variable;

struct Row {
    std::string_view match;
    Variable variable;
};

// The rows are in the order of the enumeration, which is the order of the tests. Every match
// text ends in the closing parenthesis, so no name is taken for another that begins the same
// way; the longest has 11 bytes.
constexpr Row Rows[] = {
    {"inst)", Variable::Inst},
    {"user)", Variable::User},
    {"prog)", Variable::Prog},
    {"insturl)", Variable::InstUrl},
    {"userurl)", Variable::UserUrl},
    {"progurl)", Variable::ProgUrl},
    {"path)", Variable::Path},
    {"lang)", Variable::Lang},
    {"langid)", Variable::LangId},
    {"syslangid)", Variable::SysLangId},
    {"bmkdirurl)", Variable::BookmarkDirUrl},
    {"workdirurl)", Variable::WorkDirUrl},
    {"expldirurl)", Variable::ExplorerDirUrl},
    {"vlang)", Variable::VLang},
};

/// Whether row i names the variable numbered i, for every variable.
constexpr bool rowsFollowEnumeration() {
    for (std::size_t i = 0; i < std::size(Rows); ++i) {
        if (static_cast<std::size_t>(Rows[i].variable) != i) {
            return false;
        }
    }
    return std::size(Rows) == static_cast<std::size_t>(Variable::VLang) + 1;
}
// spanOf uses a variable's number as its index into Rows, so a row out of order would give a wrong
// span.
static_assert(rowsFollowEnumeration(), "one row per variable, in the order of the enumeration");

constexpr std::size_t LongestMatch = 11;
constexpr std::string_view Opening = "$(";

} // namespace

// A level beyond MaxDepth is capped at 8 + 1 = 9, which fits the byte and still blocks every
// replacement. The length limit is relative to the given text: MaxGrowth bytes above its length.
VariableSubstitution::VariableSubstitution(const String& text, unsigned level)
    : pending_(text.str())
    , pendingLevels_(text.Len(), static_cast<std::uint8_t>(std::min(level, MaxDepth + 1)))
    , longest_(text.Len() + MaxGrowth) {
    std::reverse(pending_.begin(), pending_.end());
    done_.reserve(text.Len());
}

// Only the memo's address is kept, so the memo must outlive the run.
VariableSubstitution::VariableSubstitution(const String& text, unsigned level, DirectoryMemo& memo)
    : VariableSubstitution(text, level) {
    memo_ = &memo;
}

void VariableSubstitution::run(const ValueSource& source) {
    scan(source, false);
    // Copies what a scan stopped by the length limit left pending, variables included, so that the
    // result is complete.
    advance(pending_.size());
}

void VariableSubstitution::runUntilBound(const ValueSource& source) {
    scan(source, true);
}

bool VariableSubstitution::isDirectory(Variable variable) {
    return variable == Variable::BookmarkDirUrl || variable == Variable::WorkDirUrl ||
           variable == Variable::ExplorerDirUrl;
}

void VariableSubstitution::scan(const ValueSource& source, bool stopAtBound) {
    while (!pending_.empty() && !grownToBound_ && !(stopAtBound && reachedBound_)) {
        if (!atOpening()) {
            // At a "$" without a parenthesis bytesBeforeDollar gives 0; moving at least one byte
            // keeps the loop progressing.
            advance(std::max<std::size_t>(bytesBeforeDollar(), 1));
            continue;
        }
        const std::optional<Variable> variable = match(nameAfterOpening());
        if (variable && replace(*variable, source)) {
            continue;
        }
        // Moves just the "$(", so that in "$($(user)" the inner variable is still found. Once the
        // length limit is hit, the opening stays pending with the rest.
        if (!grownToBound_) {
            advance(Opening.size());
        }
    }
}

std::optional<Variable> VariableSubstitution::match(std::string_view lowerName) {
    for (const Row& row : Rows) {
        if (lowerName.starts_with(row.match)) {
            return row.variable;
        }
    }
    return std::nullopt;
}

std::size_t VariableSubstitution::spanOf(Variable variable) {
    return Opening.size() + Rows[static_cast<std::size_t>(variable)].match.size();
}

bool VariableSubstitution::atOpening() const {
    const std::size_t n = pending_.size();
    return n >= 2 && pending_[n - 1] == Opening[0] && pending_[n - 2] == Opening[1];
}

std::size_t VariableSubstitution::bytesBeforeDollar() const {
    // memrchr searches many bytes at a time; the unscanned text is reversed, so the next "$" is
    // the last one in it.
    const void* last = memrchr(pending_.data(), Opening[0], pending_.size());
    // For "ab$c" the pending text is "c$ba": the dollar is at index 1, which gives 4 - 1 - 1 = 2
    // bytes before it.
    return last == nullptr ? pending_.size()
                           : static_cast<std::size_t>(pending_.data() + pending_.size() -
                                                      static_cast<const char*>(last)) -
                                 1;
}

std::string VariableSubstitution::nameAfterOpening() const {
    // Needs the text to be at an opening, or the subtraction could wrap. For "$(User)" the pending
    // text is ")resU($" and available is 5, so indexes 4 down to 0 yield "user)".
    const std::size_t available = pending_.size() - Opening.size();
    std::string name(std::min(available, LongestMatch), '\0');
    for (std::size_t i = 0; i < name.size(); ++i) {
        name[i] = CaseFold::lower(pending_[available - 1 - i]);
    }
    return name;
}

void VariableSubstitution::advance(std::size_t count) {
    count = std::min(count, pending_.size());
    const std::size_t used = done_.size();
    done_.resize(used + count);
    std::reverse_copy(pending_.end() - static_cast<std::ptrdiff_t>(count), pending_.end(),
                      done_.begin() + static_cast<std::ptrdiff_t>(used));
    pending_.resize(pending_.size() - count);
    pendingLevels_.resize(pendingLevels_.size() - count);
}

// A variable can be pieced together from bytes of different levels. If $(lang) in "$(lang)er)" at
// level 0 gives "$(us", the resulting "$(user)" has bytes of levels 1 and 0, so its value goes to
// level 2. Taking a shallower byte would let such text slip past the depth bound. count must be at
// least 1, since the result of max_element is dereferenced.
unsigned VariableSubstitution::deepestLevel(std::size_t count) const {
    const auto end = pendingLevels_.end();
    return *std::max_element(end - static_cast<std::ptrdiff_t>(count), end);
}

bool VariableSubstitution::replace(Variable variable, const ValueSource& source) {
    const std::size_t span = spanOf(variable);
    const unsigned level = deepestLevel(span) + 1;
    if (level > MaxDepth) {
        reachedBound_ = true;
        return false;
    }
    // Owns a lookup that the memo does not keep, so that the reference from lookUp stays valid
    // until the value is inserted.
    std::optional<Lookup> fetched;
    const Lookup& lookup = lookUp(variable, level, source, fetched);
    // Applies to a kept lookup as well, so a bound met when it was first fetched is reported on
    // each reuse.
    reachedBound_ = reachedBound_ || lookup.reachedBound;
    // An empty value is not the same as none: it passes this test, and the variable vanishes from
    // the text.
    if (!lookup.value) {
        return false;
    }
    const std::string& value = lookup.value->str();
    if (!fits(span, value.size())) {
        reachedBound_ = true;
        grownToBound_ = true;
        return false;
    }
    pending_.resize(pending_.size() - span);
    pendingLevels_.resize(pendingLevels_.size() - span);
    pending_.append(value.rbegin(), value.rend());
    pendingLevels_.resize(pendingLevels_.size() + value.size(), static_cast<std::uint8_t>(level));
    return true;
}

const VariableSubstitution::Lookup& VariableSubstitution::lookUp(Variable variable, unsigned level,
                                                                 const ValueSource& source,
                                                                 std::optional<Lookup>& fetched) {
    if (memo_ != nullptr && isDirectory(variable)) {
        if (const Lookup* kept = memo_->find(variable, level)) {
            return *kept;
        }
        return memo_->store(variable, level, source(variable, level));
    }
    return fetched.emplace(source(variable, level));
}

bool VariableSubstitution::fits(std::size_t span, std::size_t value) const {
    // Counts scanned and pending bytes together. With 10 done and 20 pending, replacing "$(user)"
    // (7 bytes) by 12 bytes gives 10 + 20 - 7 + 12 = 35. The subtraction cannot wrap, as the span
    // is part of the pending text.
    return done_.size() + pending_.size() - span + value <= longest_;
}
