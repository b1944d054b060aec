/// \file
/// XProfileCheck is the extension interface of the registries over a profile file (found with
/// queryInterface on an INIManager or a configuration manager) that tells which lines of the
/// open profile it keeps but does not read, so that a user learns why an entry "does not work".
/// Implementations do their own locking.
#pragma once

#include "quellon/runtime/Reference.hpp"
#include "quellon/runtime/UnreadLine.hpp"
#include "quellon/runtime/Usr_XInterface.hpp"

#include <vector>

/// The identifier of XProfileCheck, for queryInterface and `Reference(source, USR_QUERY)`.
[[nodiscard]] inline Uik XProfileCheck_getSmartUik() {
    return Uik{1007};
}

/// Finds the unread lines of the open profile. Thread-safe: each call takes the registry's mutex.
class XProfileCheck : public Usr_XInterface {
public:
    /// The identifier of this interface (XProfileCheck_getSmartUik).
    [[nodiscard]] static Uik getSmartUik() { return XProfileCheck_getSmartUik(); }

    /// Every line of the profile as it is held now (the file as read, with this registry's
    /// unsaved changes) that takes no part in lookups, in file order; blank lines and comments
    /// are read as what they are and never listed. Empty when there is none or no file is open.
    /// Names only: no value is ever part of the answer.
    [[nodiscard]] virtual std::vector<UnreadLine> findUnreadLines() = 0;
};

/// A counted reference to a XProfileCheck.
using XProfileCheckRef = Reference<XProfileCheck>;
