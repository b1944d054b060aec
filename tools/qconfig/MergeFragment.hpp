// MergeFragment is the INI fragment that qconfig merge sets into the profile: a file, or standard
// input, opened read-only through an INIManager of the component, so that the fragment is read by
// the very rules of the profile. Standard input is read with the bounds of set --stdin (no NUL
// byte, at most the size of the largest profile) into a temporary file, whose name is removed
// once the registry has read it. A fragment with a line that it would not read (see
// XProfileCheck) is refused whole, since an entry of it would silently be left out. Owned by
// the Application for one merge; used by one thread; the registry does its own locking.
#pragma once

#include "tools/qconfig/HostServiceManager.hpp"

#include "quellon/runtime/XEntryText.hpp"
#include "quellon/runtime/XSimpleRegistry.hpp"

#include <cstdint>
#include <optional>
#include <string>

namespace qconfig {

class MergeFragment {
public:
    /// The fragment in file, or on the descriptor input (at most limit bytes) when file is none
    /// or "-", opened through manager. Throws a CommandFailure with status 3 when it cannot be
    /// read or holds a line it would not read.
    MergeFragment(HostServiceManager& manager, const std::optional<std::string>& file, int input,
                  std::uint64_t limit);
    /// Closes the fragment's registry.
    ~MergeFragment();
    MergeFragment(const MergeFragment&) = delete;
    MergeFragment& operator=(const MergeFragment&) = delete;

    /// The fragment's entries by name.
    [[nodiscard]] const XEntryTextRef& text() const { return text_; }

private:
    /// Opens the registry on path, read-only; throws status 3, naming the fragment as shown.
    void open(const std::string& path, const std::string& shown);
    /// Copies standard input to a temporary file and opens it; its name goes at once.
    void openStandardInput(int input, std::uint64_t limit);
    /// Throws status 3 for the first line of the fragment that it does not read (a later copy
    /// of an entry is read as the profile reads one: the first copy counts).
    void checkEveryLineIsRead(const std::string& shown);

    XSimpleRegistryRef registry_;
    XEntryTextRef text_;
};

} // namespace qconfig
