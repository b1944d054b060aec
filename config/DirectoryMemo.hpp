// DirectoryMemo keeps, for one substitution call, what each directory variable ($(bmkdirurl),
// $(workdirurl), $(expldirurl)) gave at each nesting level, so that the call resolves each of them
// at most once per level. The call owns it (on its stack) and shares it with the nested
// substitutions it makes; it is used on that one thread and has no lock.
#pragma once

#include "config/VariableSubstitution.hpp"

#include <array>
#include <optional>

class DirectoryMemo {
public:
    DirectoryMemo() = default;
    DirectoryMemo(const DirectoryMemo&) = delete;
    DirectoryMemo& operator=(const DirectoryMemo&) = delete;

    /// What variable gave at level, or null when it was not looked up there yet or is not a
    /// directory variable. level must not pass VariableSubstitution::MaxDepth.
    [[nodiscard]] const VariableSubstitution::Lookup* find(VariableSubstitution::Variable variable,
                                                           unsigned level) const;
    /// Keeps what the directory variable gave at level (at most MaxDepth) and answers the kept
    /// copy, which stays in place as long as the memo lives.
    const VariableSubstitution::Lookup& store(VariableSubstitution::Variable variable,
                                              unsigned level, VariableSubstitution::Lookup lookup);

private:
    static constexpr std::size_t DirectoryVariables = 3;
    static constexpr std::size_t Levels = VariableSubstitution::MaxDepth + 1;

    /// The slot of a directory variable at level, or none for any other variable.
    [[nodiscard]] static std::optional<std::size_t> slotOf(VariableSubstitution::Variable variable,
                                                           unsigned level);

    std::array<std::optional<VariableSubstitution::Lookup>, DirectoryVariables * Levels> slots_;
};
