// DirectoryMemo keeps what each directory variable ($(bmkdirurl), $(workdirurl), $(expldirurl))
// gave at each nesting level, so that a substitution call resolves each of them at most once per
// level, and a configuration manager's later calls not at all while its profile stays the same.
// A substitution call that owns one on its stack shares it with the nested substitutions it
// makes; a configuration manager owns one for its lifetime, under configMutex, held through each
// call. It has no lock of its own.
//
// How long an answer lasts. Within one call, every answer lasts. Across calls (beginCall), the
// answers last until the profile's revision moves on (any change of the model, an open or a
// close), except those whose forming asked for a variable whose value may change between calls
// with no change of the profile (the environment's "path", the system language: noteChanging)
// or used such an answer: those last for the call that formed them.
#pragma once

#include "quellon/config/VariableSubstitution.hpp"

#include <array>
#include <cstdint>
#include <optional>

class DirectoryMemo {
public:
    DirectoryMemo() = default;
    DirectoryMemo(const DirectoryMemo&) = delete;
    DirectoryMemo& operator=(const DirectoryMemo&) = delete;

    /// Starts a call on the profile at revision: forgets every answer when the revision is not
    /// the one of the previous call, and otherwise the answers that lasted for one call.
    void beginCall(std::uint64_t revision);
    /// Records that an answer being formed now asked for a variable that may change between
    /// calls.
    void noteChanging() { ++changingUses_; }
    /// How often such a variable, or an answer that used one, was used so far: the mark that
    /// store() compares with.
    [[nodiscard]] std::uint64_t changingUses() const { return changingUses_; }

    /// What variable gave at level, or null when it was not looked up there yet or is not a
    /// directory variable. level must not pass VariableSubstitution::MaxDepth. Using an answer
    /// that lasts one call counts as a use of a changing variable.
    [[nodiscard]] const VariableSubstitution::Lookup* find(VariableSubstitution::Variable variable,
                                                           unsigned level);
    /// Keeps what the directory variable gave at level (at most MaxDepth), asked for when
    /// changingUses() answered usesBefore: it lasts beyond the call when no changing variable was
    /// used since. Answers the kept copy, which stays in place until the memo forgets it.
    const VariableSubstitution::Lookup& store(VariableSubstitution::Variable variable,
                                              unsigned level, VariableSubstitution::Lookup lookup,
                                              std::uint64_t usesBefore);

private:
    static constexpr std::size_t DirectoryVariables = 3;
    static constexpr std::size_t Levels = VariableSubstitution::MaxDepth + 1;
    static constexpr std::size_t Slots = DirectoryVariables * Levels;

    /// The slot of a directory variable at level, or none for any other variable.
    [[nodiscard]] static std::optional<std::size_t> slotOf(VariableSubstitution::Variable variable,
                                                           unsigned level);

    std::array<std::optional<VariableSubstitution::Lookup>, Slots> slots_;
    std::array<bool, Slots> lastsOneCall_{};
    std::optional<std::uint64_t> revision_; // the revision of the previous call
    std::uint64_t changingUses_ = 0;
};
