/*
 * Keeps one answer slot and one flag per variable, both indexed by the enumerator's value;
 * beginCall empties the slots and sets the flags afresh, so an askEveryTime must follow it and
 * lasts for that call only.
 */
#include "quellon/config/CallValues.hpp"

#include <utility>

using Variable = VariableSubstitution::Variable;

namespace {

std::size_t indexOf(Variable variable) {
    return static_cast<std::size_t>(variable);
}

} // namespace

void CallValues::beginCall() {
    for (std::size_t i = 0; i < Variables; ++i) {
        kept_[i].reset();
        keeps_[i] = !VariableSubstitution::isDirectory(static_cast<Variable>(i));
    }
}

void CallValues::askEveryTime(Variable variable) {
    keeps_[indexOf(variable)] = false;
}

bool CallValues::keeps(Variable variable) const {
    return keeps_[indexOf(variable)];
}

const CallValues::Kept* CallValues::find(Variable variable) const {
    const std::optional<Kept>& kept = kept_[indexOf(variable)];
    return kept ? &*kept : nullptr;
}

const CallValues::Kept& CallValues::store(Variable variable, VariableSubstitution::Lookup lookup,
                                          bool changing) {
    // emplace builds the answer inside the array, so storing another variable's answer does not
    // move it.
    return kept_[indexOf(variable)].emplace(Kept{std::move(lookup), changing});
}
