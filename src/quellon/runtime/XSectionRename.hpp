/// \file
/// XSectionRename is the extension interface of the registries over a profile file (found with
/// queryInterface on an INIManager or a configuration manager) that renames a section: every
/// header of it is rewritten in place, and its entries, comments and other lines stay as they
/// are. Implementations do their own locking.
#pragma once

#include "quellon/runtime/EntryOutcome.hpp"
#include "quellon/runtime/Reference.hpp"
#include "quellon/runtime/Usr_XInterface.hpp"

#include <string_view>

/// The identifier of XSectionRename, for queryInterface and `Reference(source, USR_QUERY)`.
[[nodiscard]] inline Uik XSectionRename_getSmartUik() {
    return Uik{1008};
}

/// Renames sections. Thread-safe: each call takes the registry's mutex once; change listeners run
/// on the calling thread with it held, as for a key's write.
class XSectionRename : public Usr_XInterface {
public:
    /// The identifier of this interface (XSectionRename_getSmartUik).
    [[nodiscard]] static Uik getSmartUik() { return XSectionRename_getSmartUik(); }

    /// Rewrites the name in every header of section oldName (names as the file matches them) to
    /// newName, keeping the rest of each header line. Done; unchanged when oldName does not
    /// exist; refused when newName no header can hold (EINVAL, EntryRule::sectionName), when a
    /// section newName exists and merge is false (EEXIST, EntryRule::sectionName), or as every
    /// change is (read-only, a wide encoding, no file open, the size bound). With merge, the
    /// renamed headers continue the section newName: of an entry both hold, the copy first in
    /// the file is read. Each entry of oldName then sends a remove event under oldName, and one
    /// that newName did not have a create event under newName.
    [[nodiscard]] virtual EntryOutcome renameSection(std::string_view oldName,
                                                     std::string_view newName, bool merge) = 0;
};

/// A counted reference to a XSectionRename.
using XSectionRenameRef = Reference<XSectionRename>;
