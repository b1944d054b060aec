/*
 * Maps a directory variable and a nesting level to one slot of a flat array, in which an empty
 * slot means not looked up yet. A lookup that gave no value still fills its slot, so find returns
 * it like any other.
 */
#include "config/DirectoryMemo.hpp"

using Variable = VariableSubstitution::Variable;

static_assert(static_cast<int>(Variable::WorkDirUrl) ==
                      static_cast<int>(Variable::BookmarkDirUrl) + 1 &&
                  static_cast<int>(Variable::ExplorerDirUrl) ==
                      static_cast<int>(Variable::BookmarkDirUrl) + 2,
              "the directory variables follow each other, so that they number the slots");

std::optional<std::size_t> DirectoryMemo::slotOf(Variable variable, unsigned level) {
    if (!VariableSubstitution::isDirectory(variable) || level >= Levels) {
        return std::nullopt;
    }
    const auto first = static_cast<std::size_t>(Variable::BookmarkDirUrl);
    // With nine levels per variable, WorkDirUrl at level 2 takes slot 1 * 9 + 2 = 11.
    return (static_cast<std::size_t>(variable) - first) * Levels + level;
}

const VariableSubstitution::Lookup* DirectoryMemo::find(Variable variable, unsigned level) const {
    const std::optional<std::size_t> slot = slotOf(variable, level);
    if (!slot || !slots_[*slot]) {
        return nullptr;
    }
    return &*slots_[*slot];
}

const VariableSubstitution::Lookup& DirectoryMemo::store(Variable variable, unsigned level,
                                                         VariableSubstitution::Lookup lookup) {
    // For a variable or level without a slot, value() throws std::bad_optional_access.
    return slots_[slotOf(variable, level).value()].emplace(std::move(lookup));
}
