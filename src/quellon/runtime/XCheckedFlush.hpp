/// \file
/// XCheckedFlush is the extension interface of the registries over a profile file (found with
/// queryInterface): a flush that answers whether the save reached the disk and, if not, why, the
/// cause of the latest failure, and whether the file still holds the mail password.
/// Implementations do their own locking.
#pragma once

#include "quellon/runtime/OUString.hpp"
#include "quellon/runtime/Reference.hpp"
#include "quellon/runtime/Usr_XInterface.hpp"

#include <cstdint>

/// The identifier of XCheckedFlush, for queryInterface and `Reference(source, USR_QUERY)`.
[[nodiscard]] inline Uik XCheckedFlush_getSmartUik() {
    return Uik{1001};
}

/// The answer of a checked operation: saved, or an errno-style cause (EWOULDBLOCK: locked by
/// another process, EEXIST: the lock file's name is taken by a file that is no lock file of a
/// writer of the profile, EFBIG: too large, EILSEQ: a UTF-16 or UTF-32 file, EBADF: no file open or
/// opened read-only, EINVAL: a name or value that no line can hold, otherwise the error of the
/// system call) and the file it concerns (the profile, its lock file or its folder).
struct SaveResult {
    /// True when the operation succeeded.
    bool saved = false;
    std::int32_t error = 0; ///< 0 when saved
    rtl::OUString path;     ///< empty when saved
};

/// The extension interface of the registries over a profile file (found with queryInterface on an
/// INIManager, ConfigManager or SpecialConfigManager) that tells the causes the component-model
/// interfaces cannot carry. Any thread may call it.
class XCheckedFlush : public Usr_XInterface {
public:
    /// The identifier of this interface (XCheckedFlush_getSmartUik).
    [[nodiscard]] static Uik getSmartUik() { return XCheckedFlush_getSmartUik(); }

    /// Writes the pending changes as XConfigManager::flush does; saved when they reached the
    /// disk (or there was nothing to write), otherwise the cause. No file open: EBADF.
    [[nodiscard]] virtual SaveResult flushChecked() = 0;
    /// The cause of the latest failed open, refused change or failed save since the last open
    /// (saved false), or saved with error 0 when none failed.
    [[nodiscard]] virtual SaveResult lastFailure() = 0;
    /// True when the open file holds the mail password and it could not be taken out of it (the
    /// profile is read-only, or no save has removed it yet).
    [[nodiscard]] virtual bool fileHoldsSecret() = 0;
};

/// A counted reference to a XCheckedFlush.
using XCheckedFlushRef = Reference<XCheckedFlush>;
