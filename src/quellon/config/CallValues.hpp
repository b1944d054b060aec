// CallValues keeps, for one substitution call, the answers of the variables other than the three
// directory variables, so that the source is asked for each of them once per call however often
// the text and the directory entries name it. The caller says at the start of each call which
// variables keep their answers (those whose answer stays the same throughout the call, at every
// level); the others are asked at every occurrence. A configuration manager owns one for its
// lifetime, under configMutex, held through each call; it has no lock of its own.
//
// An answer whose forming used a variable that may change between calls (DirectoryMemo's
// noteChanging) is marked changing, so that each later use of it counts as such a use too: a
// directory answer formed with it then lasts one call only, as it would had the source been
// asked again.
#pragma once

#include "quellon/config/VariableSubstitution.hpp"

#include <array>
#include <cstddef>
#include <optional>

class CallValues {
public:
    /// An answer kept for the call, and whether its forming used a changing variable.
    struct Kept {
        VariableSubstitution::Lookup lookup;
        bool changing = false;
    };

    CallValues() = default;
    CallValues(const CallValues&) = delete;
    CallValues& operator=(const CallValues&) = delete;

    /// Starts a call: forgets every answer, and keeps from now on the answers of every variable
    /// other than the directory variables.
    void beginCall();
    /// Keeps no answer of variable in this call: the source is asked at each occurrence.
    void askEveryTime(VariableSubstitution::Variable variable);

    /// Whether the answer of variable is kept in this call.
    [[nodiscard]] bool keeps(VariableSubstitution::Variable variable) const;
    /// The answer kept for variable in this call, or null when it was not asked for yet.
    [[nodiscard]] const Kept* find(VariableSubstitution::Variable variable) const;
    /// Keeps the answer of variable (one that keeps(variable)) for the rest of the call and
    /// answers the kept copy, which stays in place until the next beginCall.
    const Kept& store(VariableSubstitution::Variable variable, VariableSubstitution::Lookup lookup,
                      bool changing);

private:
    static constexpr std::size_t Variables =
        static_cast<std::size_t>(VariableSubstitution::Variable::VLang) + 1;

    std::array<std::optional<Kept>, Variables> kept_;
    std::array<bool, Variables> keeps_{};
};
