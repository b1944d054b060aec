/*
 * Keeps answers in one flat table, a row of levels per directory variable, with a parallel flag
 * for those that end with their call. A caller takes changingUses() before it resolves a variable,
 * and store() compares that mark with the current count. Anything noted in between, also by find()
 * on a short-lived answer, therefore makes the new answer short-lived too. beginCall() clears by
 * flag or by revision.
 */
#include "quellon/config/DirectoryMemo.hpp"

#include <utility>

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
    // With BookmarkDirUrl as row 0, WorkDirUrl at level 2 gets slot 1 * Levels + 2.
    return (static_cast<std::size_t>(variable) - first) * Levels + level;
}

void DirectoryMemo::beginCall(std::uint64_t revision) {
    const bool sameProfile = revision_ == revision;
    for (std::size_t slot = 0; slot < Slots; ++slot) {
        if (!sameProfile || lastsOneCall_[slot]) {
            slots_[slot].reset();
            lastsOneCall_[slot] = false;
        }
    }
    revision_ = revision;
}

const VariableSubstitution::Lookup* DirectoryMemo::find(Variable variable, unsigned level) {
    const std::optional<std::size_t> slot = slotOf(variable, level);
    if (!slot || !slots_[*slot]) {
        return nullptr;
    }
    if (lastsOneCall_[*slot]) {
        noteChanging();
    }
    return &*slots_[*slot];
}

const VariableSubstitution::Lookup& DirectoryMemo::store(Variable variable, unsigned level,
                                                         VariableSubstitution::Lookup lookup,
                                                         std::uint64_t usesBefore) {
    // value() throws std::bad_optional_access for a variable or level that has no slot.
    const std::size_t slot = slotOf(variable, level).value();
    lastsOneCall_[slot] = changingUses_ != usesBefore;
    return slots_[slot].emplace(std::move(lookup));
}
