#include "quellon/config/VariableSubstitution.hpp"

#include "quellon/config/DirectoryMemo.hpp"
#include "quellon/runtime/CaseFold.hpp"

#include <algorithm>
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

constexpr std::size_t LongestMatch = 11;
constexpr std::string_view Opening = "$(";

} // namespace

VariableSubstitution::VariableSubstitution(const String& text, unsigned level)
    : text_(text.str())
    , pendingSize_(text_.size())
    , longest_(text_.size() + MaxGrowth) {
    if (!text_.empty()) {
        pending_.push_back({text_, static_cast<std::uint8_t>(std::min(level, MaxDepth + 1))});
    }
    done_.reserve(text_.size());
}

VariableSubstitution::VariableSubstitution(const String& text, unsigned level, DirectoryMemo& memo)
    : VariableSubstitution(text, level) {
    memo_ = &memo;
}

void VariableSubstitution::run(const ValueSource& source) {
    scan(source, false);
    advance(pendingSize_);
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
    const std::string_view text = pending_.back().text;
    const std::size_t dollar = text.find(Opening[0]);
    const std::size_t count = dollar == std::string_view::npos ? text.size() : dollar;
    advance(count);
    return dollar != std::string_view::npos;
}

std::size_t VariableSubstitution::peek(char* out, std::size_t size) const {
    std::size_t copied = 0;
    for (auto stretch = pending_.rbegin(); stretch != pending_.rend() && copied < size; ++stretch) {
        const std::size_t count = std::min(size - copied, stretch->text.size());
        std::memcpy(out + copied, stretch->text.data(), count);
        copied += count;
    }
    return copied;
}

std::optional<Variable> VariableSubstitution::variableAtOpening() const {
    char bytes[Opening.size() + LongestMatch];
    const std::size_t available = peek(bytes, sizeof bytes);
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

std::size_t VariableSubstitution::spanOf(Variable variable) {
    return Opening.size() + Rows[static_cast<std::size_t>(variable)].match.size();
}

void VariableSubstitution::advance(std::size_t count) {
    while (count > 0 && !pending_.empty()) {
        const std::string_view text = pending_.back().text;
        const std::size_t taken = std::min(count, text.size());
        done_.append(text.data(), taken);
        drop(taken);
        count -= taken;
    }
}

void VariableSubstitution::drop(std::size_t count) {
    while (count > 0 && !pending_.empty()) {
        std::string_view& text = pending_.back().text;
        const std::size_t taken = std::min(count, text.size());
        text.remove_prefix(taken);
        pendingSize_ -= taken;
        count -= taken;
        if (text.empty()) {
            pending_.pop_back();
        }
    }
}

unsigned VariableSubstitution::deepestLevel(std::size_t count) const {
    unsigned deepest = 0;
    for (auto stretch = pending_.rbegin(); stretch != pending_.rend() && count > 0; ++stretch) {
        deepest = std::max<unsigned>(deepest, stretch->level);
        count -= std::min(count, stretch->text.size());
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
    if (!lookup.value) {
        return false;
    }
    const std::string_view value = lookup.value->view();
    if (!fits(span, value.size())) {
        reachedBound_ = true;
        grownToBound_ = true;
        return false;
    }
    drop(span);
    if (!value.empty()) {
        pending_.push_back({value, static_cast<std::uint8_t>(level)});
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
        const std::uint64_t usesBefore = memo_->changingUses();
        return memo_->store(variable, level, source(variable, level), usesBefore);
    }
    return values_.emplace_back(source(variable, level));
}

bool VariableSubstitution::fits(std::size_t span, std::size_t value) const {
    return done_.size() + pendingSize_ - span + value <= longest_;
}
