// ProfileFailure is the cause of a failed profile operation: an errno-style code, the file the
// failing step was on and, for a refused change, the rule that refused it. The profile classes
// record one for each failure so that their callers can hand it up; a plain value without locking.
#pragma once

#include "quellon/runtime/EntryOutcome.hpp"

#include <string>

namespace vos {

struct ProfileFailure {
    /// 0 when nothing failed; otherwise an errno value (EWOULDBLOCK: locked by another process,
    /// EEXIST: the lock file's name is taken by a file that is no lock file of a writer,
    /// EFBIG: too large, EILSEQ: UTF-16 or UTF-32 encoded, EBADF: opened read-only, EINVAL: a
    /// name or value that no line can hold).
    int error = 0;
    /// The profile, its lock file or its directory; empty when the failure concerns no file.
    std::string path;
    /// The rule that refused a change; none for every other failure.
    EntryRule rule = EntryRule::none;
};

} // namespace vos
