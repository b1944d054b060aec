/*
 * Turns a fragment into an open registry that a merge can query. The constructor creates the
 * registry, opens it on the named file or on a temporary copy of the input descriptor, and then
 * asks it for its entry text. Both routes go through open(), which ends with the line check, so an
 * object that was constructed holds a fragment that passed it. A failure found along the way
 * leaves the constructor as a CommandFailure.
 */
#include "tools/qconfig/MergeFragment.hpp"

#include "tools/qconfig/CommandFailure.hpp"
#include "tools/qconfig/StandardInputValue.hpp"
#include "tools/qconfig/UnreadLineText.hpp"

#include "quellon/runtime/ComponentNames.hpp"
#include "quellon/runtime/InvalidRegistryException.hpp"
#include "quellon/runtime/TextConversion.hpp"
#include "quellon/runtime/XCheckedFlush.hpp"
#include "quellon/runtime/XProfileCheck.hpp"
#include "quellon/settings/FailureCause.hpp"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace qconfig {

namespace {

/// Throws status 3 for a fragment that cannot be read, with the cause.
[[noreturn]] void unreadable(const std::string& shown, const std::string& cause) {
    throw CommandFailure(ExitStatus::Failure, "cannot read the fragment " + shown + ": " + cause);
}

/// Writes all of text to descriptor; false when a write failed.
bool writeAll(int descriptor, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t written = ::write(descriptor, text.data() + done, text.size() - done);
        if (written < 0 && errno != EINTR) {
            return false;
        }
        // A short write advances by what was taken: of 10 bytes with 4 written, the next call
        // offers the last 6. An interrupted call adds 0 and is tried again.
        done += written > 0 ? static_cast<std::size_t>(written) : 0;
    }
    return true;
}

} // namespace

MergeFragment::MergeFragment(HostServiceManager& manager, const std::optional<std::string>& file,
                             int input, std::uint64_t limit)
    : registry_(
          manager.createInstance(rtl::OUString::createFromAscii(ComponentNames::iniManagerService)),
          USR_QUERY) {
    if (!registry_.is()) {
        throw CommandFailure(ExitStatus::Failure, "the component library offers no INIManager");
    }
    if (file && *file != "-") {
        open(*file, *file);
    } else {
        openStandardInput(input, limit);
    }
    text_ = XEntryTextRef(registry_, USR_QUERY);
    if (!text_.is()) {
        throw CommandFailure(ExitStatus::Failure, "the component library reads no fragment");
    }
}

MergeFragment::~MergeFragment() {
    // Runs only when the constructor completed, so registry_ is not null here.
    registry_->close();
}

void MergeFragment::open(const std::string& path, const std::string& shown) {
    try {
        registry_->open(Utf8ToOUString(path), true, false);
    } catch (const InvalidRegistryException&) {
        // The cause comes from the registry's own record of its last failure, not from the
        // exception; without that interface an empty SaveResult stands in.
        const XCheckedFlushRef checked(registry_, USR_QUERY);
        unreadable(shown,
                   quellon::FailureCause::openFailure(
                       path, false, true, checked.is() ? checked->lastFailure() : SaveResult{})
                       .what());
    }
    // Reached only after a successful open, since unreadable() does not return.
    checkEveryLineIsRead(shown);
}

void MergeFragment::openStandardInput(int input, std::uint64_t limit) {
    const std::string text = StandardInputValue::read(input, limit);
    const char* folder = std::getenv("TMPDIR");
    // TMPDIR counts only as an absolute path: unset, empty or "work" all give /tmp. mkstemp
    // overwrites the six X in place, so from then on path holds the real name.
    std::string path =
        std::string(folder && *folder == '/' ? folder : "/tmp") + "/qconfig-merge-XXXXXX";
    const int descriptor = ::mkstemp(path.data());
    if (descriptor < 0) {
        unreadable("from standard input", "no temporary file in " +
                                              path.substr(0, path.rfind('/')) + ": " +
                                              std::strerror(errno));
    }
    const bool written = writeAll(descriptor, text);
    // Saved before close(), which may change errno.
    const int error = errno;
    ::close(descriptor);
    if (!written) {
        ::unlink(path.c_str());
        unreadable("from standard input",
                   std::string("cannot write ") + path + ": " + std::strerror(error));
    }
    try {
        // Messages name standard input here, because the temporary name would mean nothing to the
        // user.
        open(path, "from standard input");
    } catch (...) {
        ::unlink(path.c_str());
        // Rethrown unchanged once the name is gone, so a refused fragment leaves no temporary file
        // name behind.
        throw;
    }
    ::unlink(path.c_str());
}

void MergeFragment::checkEveryLineIsRead(const std::string& shown) {
    const XProfileCheckRef check(registry_, USR_QUERY);
    if (!check.is()) {
        throw CommandFailure(ExitStatus::Failure, "the component library checks no fragment");
    }
    for (const UnreadLine& line : check->findUnreadLines()) {
        if (line.kind != UnreadLine::Kind::repeatedEntry) {
            throw CommandFailure(ExitStatus::Failure,
                                 "the fragment " + shown + ", line " + std::to_string(line.line) +
                                     ": " + UnreadLineText::of(line) + "; nothing is merged");
        }
    }
}

} // namespace qconfig
