/*
 * Resolves a text by moving bytes from a stack of unscanned stretches to done_. scan copies up to
 * the next dollar sign, has variableAtOpening read a name there, and lets replace put the value in
 * its place, either straight into done_ or as a new stretch on top that is scanned next. Stretches
 * are views, so the given text and the looked-up values must stay where they are while scanning
 * lasts. pendingSize_ has to match the bytes left on the stack, because the growth check in fits
 * counts on it.
 */
#include "quellon/config/VariableSubstitution.hpp"

#include "quellon/config/CallValues.hpp"
#include "quellon/config/DirectoryMemo.hpp"
#include "quellon/runtime/CaseFold.hpp"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <iterator>
#include <utility>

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
static_assert(rowsFollowEnumeration(), "one row per variable, in the order of the enumeration");

// Has to cover the longest row, such as "workdirurl)" with 11 bytes: variableAtOpening reads no
// further, so a longer match text would never be found.
constexpr std::size_t LongestMatch = 11;
constexpr std::string_view Opening = "$(";

} // namespace

VariableSubstitution::VariableSubstitution(String text, unsigned level)
    : text_(std::move(text).str())
    , pendingSize_(text_.size())
    , longest_(text_.size() + MaxGrowth) {
    if (!text_.empty()) {
        // An empty text pushes nothing, which keeps empty stretches off the stack. The level is
        // capped at 9 because it is stored in eight bits: 256 would become 0 and allow
        // replacements, while 9 still refuses them all.
        push(text_, std::min(level, MaxDepth + 1));
    }
    // Room for the text and as much growth again (up to the bound), so that a result is
    // rarely moved as it grows.
    done_.reserve(text_.size() + std::min(text_.size(), MaxGrowth));
}

VariableSubstitution::VariableSubstitution(String text, unsigned level, DirectoryMemo& memo)
    : VariableSubstitution(std::move(text), level) {
    memo_ = &memo;
}

VariableSubstitution::VariableSubstitution(String text, unsigned level, DirectoryMemo& memo,
                                           CallValues& values)
    : VariableSubstitution(std::move(text), level, memo) {
    callValues_ = &values;
}

void VariableSubstitution::run(const ValueSource& source) {
    scan(source, false);
    // After a full scan nothing is pending and this does nothing; after a stop at the growth bound
    // it copies the rest unchanged.
    advance(pendingSize_);
}

void VariableSubstitution::runUntilBound(const ValueSource& source) {
    scan(source, true);
}

std::optional<std::string_view> VariableSubstitution::valueOf(const Lookup& lookup) {
    if (lookup.lasting != nullptr) {
        return lookup.lasting->view();
    }
    return lookup.value ? std::make_optional(lookup.value->view()) : std::nullopt;
}

bool VariableSubstitution::isDirectory(Variable variable) {
    return variable == Variable::BookmarkDirUrl || variable == Variable::WorkDirUrl ||
           variable == Variable::ExplorerDirUrl;
}

void VariableSubstitution::scan(const ValueSource& source, bool stopAtBound) {
    while (stretches_ > 0 && !grownToBound_ && !(stopAtBound && reachedBound_)) {
        if (!copyToDollar()) {
            continue;
        }
        const std::optional<Variable> variable = variableAtOpening();
        if (variable && replace(*variable, source)) {
            continue;
        }
        if (!grownToBound_) {
            // A lone "$" moves on by itself, an unreplaced "$(" by both bytes.
            char opening[2];
            const bool isOpening = peek(opening, 2) == 2 && opening[1] == Opening[1];
            advance(isOpening ? Opening.size() : 1);
        }
    }
}

bool VariableSubstitution::copyToDollar() {
    Stretch& top = pending_[stretches_ - 1];
    const std::size_t dollar = top.text.find(Opening[0]);
    const std::size_t count = dollar == std::string_view::npos ? top.text.size() : dollar;
    done_.append(top.text.data(), count);
    top.text.remove_prefix(count);
    pendingSize_ -= count;
    if (top.text.empty()) {
        --stretches_;
    }
    return dollar != std::string_view::npos;
}

std::size_t VariableSubstitution::peek(char* out, std::size_t size) const {
    std::size_t copied = 0;
    for (std::size_t top = stretches_; top > 0 && copied < size; --top) {
        const std::string_view text = pending_[top - 1].text;
        const std::size_t count = std::min(size - copied, text.size());
        std::memcpy(out + copied, text.data(), count);
        copied += count;
    }
    return copied;
}

// Expects the unscanned text to start with a dollar sign, as copyToDollar leaves it, and so tests
// just the second byte. Fewer than 13 bytes may be left near the end; a name cut off there matches
// no row.
std::optional<Variable> VariableSubstitution::variableAtOpening() const {
    char bytes[Opening.size() + LongestMatch];
    const std::string_view top = pending_[stretches_ - 1].text;
    // Most openings lie well inside one stretch: a copy of known size, without the walk.
    const std::size_t available = top.size() >= sizeof bytes
                                      ? (std::memcpy(bytes, top.data(), sizeof bytes), sizeof bytes)
                                      : peek(bytes, sizeof bytes);
    if (available < Opening.size() || bytes[1] != Opening[1]) {
        return std::nullopt;
    }
    for (std::size_t i = Opening.size(); i < available; ++i) {
        bytes[i] = CaseFold::lower(bytes[i]);
    }
    return match(std::string_view(bytes + Opening.size(), available - Opening.size()));
}

std::optional<Variable> VariableSubstitution::match(std::string_view lowerName) {
    for (const Row& row : Rows) {
        if (lowerName.starts_with(row.match)) {
            return row.variable;
        }
    }
    return std::nullopt;
}

// For $(user) this gives 2 + 5 = 7. The enumerator serves as the index, which holds because of the
// static_assert on the rows.
std::size_t VariableSubstitution::spanOf(Variable variable) {
    return Opening.size() + Rows[static_cast<std::size_t>(variable)].match.size();
}

void VariableSubstitution::advance(std::size_t count) {
    while (count > 0 && stretches_ > 0) {
        const std::string_view text = pending_[stretches_ - 1].text;
        const std::size_t taken = std::min(count, text.size());
        done_.append(text.data(), taken);
        drop(taken);
        count -= taken;
    }
}

void VariableSubstitution::drop(std::size_t count) {
    while (count > 0 && stretches_ > 0) {
        std::string_view& text = pending_[stretches_ - 1].text;
        const std::size_t taken = std::min(count, text.size());
        text.remove_prefix(taken);
        pendingSize_ -= taken;
        count -= taken;
        if (text.empty()) {
            --stretches_;
        }
    }
}

void VariableSubstitution::push(std::string_view text, unsigned level) {
    assert(stretches_ < MaxStretches && "one stretch per level at most");
    pending_[stretches_++] = {text, static_cast<std::uint8_t>(level)};
}

// Takes the maximum because a variable can span stretches: with "$(us" at level 3 and "er)" at
// level 1, a count of 7 reaches both and gives 3, so the value goes in at level 4.
unsigned VariableSubstitution::deepestLevel(std::size_t count) const {
    unsigned deepest = 0;
    for (std::size_t top = stretches_; top > 0 && count > 0; --top) {
        const Stretch& stretch = pending_[top - 1];
        deepest = std::max<unsigned>(deepest, stretch.level);
        count -= std::min(count, stretch.text.size());
    }
    return deepest;
}

bool VariableSubstitution::replace(Variable variable, const ValueSource& source) {
    const std::size_t span = spanOf(variable);
    const unsigned level = deepestLevel(span) + 1;
    if (level > MaxDepth) {
        reachedBound_ = true;
        return false;
    }
    const Lookup& lookup = lookUp(variable, level, source);
    reachedBound_ = reachedBound_ || lookup.reachedBound;
    const std::optional<std::string_view> found = valueOf(lookup);
    if (!found) {
        return false;
    }
    const std::string_view value = *found;
    if (!fits(span, value.size())) {
        reachedBound_ = true;
        grownToBound_ = true;
        return false;
    }
    // Dropping first frees the stretches that the variable used up, so the push keeps the levels
    // rising and the stack within its size. value stays valid, as it views the stored lookup and
    // not the stack.
    drop(span);
    // Looks for a lone dollar sign, not "$(", because a "$" at the end of the value can form an
    // opening with a "(" that follows it. An empty value also takes this branch, so no empty
    // stretch is pushed.
    if (value.find(Opening[0]) == std::string_view::npos) {
        // A value without a dollar sign holds no variable: it is done as it stands.
        done_.append(value);
    } else {
        push(value, level);
        pendingSize_ += value.size();
    }
    return true;
}

const VariableSubstitution::Lookup& VariableSubstitution::lookUp(Variable variable, unsigned level,
                                                                 const ValueSource& source) {
    if (memo_ != nullptr && isDirectory(variable)) {
        if (const Lookup* kept = memo_->find(variable, level)) {
            return *kept;
        }
        // Read before the source runs, as the source may resolve nested text that shares this memo
        // and move the counter.
        const std::uint64_t usesBefore = memo_->changingUses();
        return memo_->store(variable, level, source(variable, level), usesBefore);
    }
    if (callValues_ != nullptr && callValues_->keeps(variable)) {
        return lookUpForCall(variable, level, source);
    }
    return answers_.emplace_front(source(variable, level));
}

const VariableSubstitution::Lookup&
VariableSubstitution::lookUpForCall(Variable variable, unsigned level, const ValueSource& source) {
    if (const CallValues::Kept* kept = callValues_->find(variable)) {
        // The source is not asked on this path, so the use of a changing value is reported here
        // for an outer lookup that compares the counter. memo_ is set whenever callValues_ is,
        // since the constructor that takes the call values also takes the memo.
        if (kept->changing) {
            memo_->noteChanging();
        }
        return kept->lookup;
    }
    const std::uint64_t usesBefore = memo_->changingUses();
    // Formed in its own statement so that the counter is read again after the source has run; the
    // order in which the arguments of a call are evaluated is not fixed.
    Lookup lookup = source(variable, level);
    return callValues_->store(variable, std::move(lookup), memo_->changingUses() != usesBefore)
        .lookup;
}

// done_ and the pending bytes together are the present length. For a 100-byte text the limit is
// 1048676: replacing 7 bytes by 1048583 just fits, one byte more does not.
bool VariableSubstitution::fits(std::size_t span, std::size_t value) const {
    return done_.size() + pendingSize_ - span + value <= longest_;
}
