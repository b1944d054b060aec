// FailureCause works out why a profile failed to open, change or save, in one place for qconfig
// and the settings library: it turns the errno-style cause that the component's extension
// interface reports into words, and looks at the file system for what the component's empty
// exceptions do not say. No state; it reads the environment (for the user's profile), so it must
// not run while another thread changes the environment.
#pragma once

#include "quellon/runtime/EntryOutcome.hpp"
#include "quellon/runtime/XCheckedFlush.hpp"
#include "quellon/settings/Error.hpp"
#include "quellon/settings/SettingsApi.hpp"

#include <string>
#include <string_view>

namespace quellon {

/// Causes of failures, in words and as Error values.
class QUELLON_SETTINGS_API FailureCause {
public:
    FailureCause() = delete;

    /// The cause in words ("no space left on device", "locked by another process", ...; the
    /// system's words for an error it has no words of its own for).
    [[nodiscard]] static std::string describe(int error);
    /// The cause of result in words, followed by the file it concerns when that is not file. For
    /// a lock file's name taken by another file (EEXIST) the words name that file's kind and
    /// owner, as it is now.
    [[nodiscard]] static std::string describe(const SaveResult& result, const std::string& file);

    /// "cannot open FILE: CAUSE" for the profile at file that would not open with these flags,
    /// where recorded is what the manager's XCheckedFlush::lastFailure answered (saved with
    /// error 0 when the manager has no such interface). The cause: too large (EFBIG, from
    /// recorded), no such file (ENOENT), no such directory or a folder that is not a directory
    /// (ENOENT, ENOTDIR: the folder's path, when create is set), it is a directory (EISDIR), it
    /// is not a regular file (EINVAL), the system's words for a file that cannot be read or
    /// written (EACCES: "Permission denied"), else recorded's cause.
    [[nodiscard]] static Error openFailure(const std::string& file, bool create, bool readOnly,
                                           const SaveResult& recorded);
    /// Why the profile refused a change of the entry of the section, in words, from the rule and
    /// the cause it reported: for a name or value rule, what in the name or value breaks it ("a
    /// value cannot hold a line break", "the entry name 'a=b' holds '='", ...); otherwise the
    /// cause's words.
    [[nodiscard]] static std::string refusal(const EntryOutcome& outcome, std::string_view section,
                                             std::string_view entry);
    /// refusal() of a write of value, which tells a NUL byte in it from a line break.
    [[nodiscard]] static std::string refusal(const EntryOutcome& outcome, std::string_view section,
                                             std::string_view entry, std::string_view value);
    /// "cannot write FILE: CAUSE" for a save that failed with result.
    [[nodiscard]] static Error saveFailure(const SaveResult& result, const std::string& file);

    /// Where the user's own profile is looked up: "Ambrelo 5.2/vantle.ini" below
    /// $XDG_CONFIG_HOME when that is an absolute path, otherwise below $HOME/.config; empty when
    /// neither applies.
    [[nodiscard]] static std::string userProfilePath();
    /// "cannot open the user's profile PATH: CAUSE" (the causes of openFailure for a profile
    /// opened for reading and writing that must exist), or ENOENT when no path applies.
    [[nodiscard]] static Error userProfileFailure();
};

} // namespace quellon
