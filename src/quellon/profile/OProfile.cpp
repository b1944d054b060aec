#include "quellon/profile/OProfile.hpp"

#include "quellon/profile/detail/ProfileChangeLog.hpp"
#include "quellon/profile/detail/ProfileCheck.hpp"
#include "quellon/profile/detail/ProfileDocument.hpp"
#include "quellon/profile/detail/ProfileFile.hpp"
#include "quellon/profile/detail/ProfileLock.hpp"
#include "quellon/profile/detail/ProfileSyntax.hpp"
#include "quellon/profile/detail/ProfileWriters.hpp"
#include "quellon/profile/detail/SectionRename.hpp"
#include "quellon/runtime/CaseFold.hpp"
#include "quellon/runtime/ProfileName.hpp"

#include "quellon/platform/FileLocation.hpp"
#include "quellon/platform/UserProfileLocator.hpp"
#include "quellon/runtime/ProfileSize.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace vos {

namespace {

static_assert(ProfileFile::defaultSizeLimit == ProfileSize::largest,
              "the hosts refuse input by the same bound as the profile");

constexpr std::string_view trueTexts[] = {"true", "1", "yes", "on"};
constexpr std::string_view falseTexts[] = {"false", "0", "no", "off"};

/// The text of a name or value argument; a null one is the empty text.
std::string_view argument(const char* text) {
    return text == nullptr ? std::string_view() : std::string_view(text);
}

/// A name to look up or write: without the blanks around it. A name that no line can hold needs
/// no test for a lookup: it is simply never found.
std::string_view fileName(std::string_view name) {
    return ProfileName::trim(name);
}

/// Copies text, cut to size - 1 bytes, with a terminating NUL into buffer (nothing when size 0).
void copyOut(std::string_view text, char* buffer, std::uint32_t size) {
    if (buffer == nullptr || size == 0) {
        return;
    }
    const std::size_t count = std::min<std::size_t>(text.size(), size - 1);
    std::memcpy(buffer, text.data(), count);
    buffer[count] = '\0';
}

/// True when text equals one of the words, ignoring ASCII case.
template <std::size_t Count>
bool isOneOf(std::string_view text, const std::string_view (&words)[Count]) {
    for (const std::string_view word : words) {
        if (CaseFold::equal(text, word)) {
            return true;
        }
    }
    return false;
}

/// The absolute form of path, relative to the current directory; empty when it has none.
std::string absolutePath(const char* path) {
    if (path[0] == '/') {
        return path;
    }
    std::error_code error;
    const std::filesystem::path directory = std::filesystem::current_path(error);
    return error ? std::string() : directory.string() + "/" + path;
}

/// True when text begins with a UTF-16 or UTF-32 byte-order mark (either byte order), which
/// no line of this format can be added to.
bool isWideEncoded(std::string_view text) {
    for (const std::string_view mark :
         {std::string_view("\xFF\xFE\0\0", 4), std::string_view("\0\0\xFE\xFF", 4),
          std::string_view("\xFF\xFE"), std::string_view("\xFE\xFF")}) {
        if (text.starts_with(mark)) {
            return true;
        }
    }
    return false;
}

/// The whole content of the file at location, into size; null when it cannot be read whole or is
/// larger than the size limit.
std::unique_ptr<char[]> readWhole(const FileLocation& location, std::size_t& size) {
    const int file =
        openat(location.directory().descriptor(), location.name().c_str(), O_RDONLY | O_CLOEXEC);
    struct stat status {};
    if (file < 0 || fstat(file, &status) != 0 || !S_ISREG(status.st_mode) ||
        static_cast<std::uint64_t>(status.st_size) > ProfileFile::sizeLimit()) {
        if (file >= 0) {
            ::close(file);
        }
        return nullptr;
    }
    size = static_cast<std::size_t>(status.st_size);
    auto text = std::make_unique<char[]>(size + 1);
    std::size_t done = 0;
    while (done < size) {
        const ssize_t got = ::read(file, text.get() + done, size - done);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            break;
        }
        done += static_cast<std::size_t>(got);
    }
    ::close(file);
    return done == size ? std::move(text) : nullptr;
}

/// Writes the names that forEach hands to its callback into buffer as a NUL-separated list ending
/// in one more NUL, or answers the bytes needed when there is no buffer (see getSections).
template <typename ForEach>
std::uint32_t listNames(ForEach forEach, char* buffer, std::uint32_t size) {
    std::size_t used = 0;
    if (buffer == nullptr || size == 0) {
        forEach([&](std::string_view name) { used += name.size() + 1; });
        return static_cast<std::uint32_t>(std::min<std::size_t>(used + 1, UINT32_MAX));
    }
    bool full = false;
    forEach([&](std::string_view name) {
        full = full || used + name.size() + 1 > size - 1;
        if (!full) {
            std::memcpy(buffer + used, name.data(), name.size());
            buffer[used + name.size()] = '\0';
            used += name.size() + 1;
        }
    });
    buffer[used] = '\0';
    return static_cast<std::uint32_t>(used + 1);
}

/// The function that adds a name to names, each followed by a NUL, while names holds less than
/// limit bytes and always the first name; false when the name does not go in.
auto nameAdder(std::string& names, std::size_t limit) {
    return [&names, limit](std::string_view name) {
        if (!names.empty() && names.size() + name.size() + 1 > limit) {
            return false;
        }
        names += name;
        names += '\0';
        return true;
    };
}

/// Leaves an empty list in buffer when it has room; the answer of the list operations while
/// no file is open.
std::uint32_t emptyList(char* buffer, std::uint32_t size) {
    if (buffer != nullptr && size > 0) {
        buffer[0] = '\0';
    }
    return 0;
}

} // namespace

OProfile::OProfile() = default;

OProfile::~OProfile() {
    close();
}

bool OProfile::open(const char* path, TProfileOption option) {
    close();
    failure_ = ProfileFailure{};
    if (path == nullptr || path[0] == '\0') {
        return fail(ProfileFailure{ENOENT, {}});
    }
    const bool writable = (option & TOption_ReadWrite) != 0 && (option & TOption_ReadOnly) == 0;
    auto file = std::make_unique<ProfileFile>(absolutePath(path));
    std::unique_ptr<char[]> text;
    std::size_t size = 0;
    if (file->path().empty()) {
        return fail(ProfileFailure{ENOENT, path});
    }
    if (!file->open(writable, text, size)) {
        return fail(file->failure());
    }
    path_ = file->path();
    refusal_ = writable ? 0 : EBADF;
    if (isWideEncoded({text.get(), size})) {
        refusal_ = EILSEQ;
    }
    document_ = std::make_unique<ProfileDocument>(std::move(text), size);
    ++revision_;
    file_ = std::move(file);
    changes_ = std::make_unique<ProfileChangeLog>();
    saves_ = refusal_ == 0;
    return true;
}

void OProfile::close() {
    if (document_ && !changes_->empty()) {
        // Not dispatched: a derived flush may stand on members that are already gone. Changes
        // that already waited for the lock in vain are tried once more, without a second wait
        // (L4). Without changes nothing is saved, and what another process saved meanwhile is
        // not taken in: the model ends here.
        static_cast<void>(
            flushWithin(lockRefused_ ? std::chrono::milliseconds(0) : ProfileLock::waitLimit()));
    }
    changes_.reset();
    file_.reset();
    document_.reset();
    ++revision_;
    path_.clear();
    refusal_ = EBADF;
    saves_ = false;
    lockRefused_ = false;
    recordOutsideChanges(false);
}

bool OProfile::readString(const char* section, const char* entry, char* buffer, std::uint32_t size,
                          const char* defaultText) {
    const auto value = find(argument(section), argument(entry));
    if (value) {
        copyOut(*value, buffer, size);
    } else {
        copyOut(document_ && defaultText ? defaultText : "", buffer, size);
    }
    return value.has_value();
}

bool OProfile::readBool(const char* section, const char* entry, bool defaultValue) {
    return boolOf(find(argument(section), argument(entry)), defaultValue);
}

std::uint32_t OProfile::readIdent(const char* section, const char* entry, std::uint32_t firstId,
                                  const char* const* texts, std::uint32_t defaultId) {
    return identOf(find(argument(section), argument(entry)), firstId, texts, defaultId);
}

bool OProfile::writeString(const char* section, const char* entry, const char* value) {
    return value != nullptr && change(argument(section), argument(entry), value).accepted();
}

bool OProfile::writeBool(const char* section, const char* entry, bool value) {
    return change(argument(section), argument(entry), value ? "true" : "false").accepted();
}

bool OProfile::writeIdent(const char* section, const char* entry, std::uint32_t firstId,
                          const char* const* texts, std::uint32_t id) {
    if (texts == nullptr || id < firstId) {
        return false;
    }
    for (std::uint32_t index = 0; texts[index] != nullptr; ++index) {
        if (index == id - firstId) {
            return change(argument(section), argument(entry), texts[index]).accepted();
        }
    }
    return false;
}

bool OProfile::removeEntry(const char* section, const char* entry) {
    return erase(argument(section), argument(entry)).kind == EntryOutcome::Kind::done;
}

EntryOutcome OProfile::removeText(std::string_view section, std::string_view entry) {
    return erase(section, entry);
}

EntryOutcome OProfile::erase(std::string_view section, std::string_view entry) {
    if (refusal_ != 0) {
        return refuseAll();
    }
    const std::string_view sectionName = fileName(section);
    const std::string_view entryName = fileName(entry);
    // A name that no line can hold names no entry: there is nothing to remove.
    if (!ProfileSyntax::isStorableSection(sectionName) ||
        !ProfileSyntax::isStorableEntry(entryName)) {
        return EntryOutcome::unchanged();
    }
    ++revision_;
    if (!document_->remove(sectionName, entryName)) {
        return EntryOutcome::unchanged();
    }
    changes_->recordRemoval(sectionName, entryName);
    lockRefused_ = false;
    return EntryOutcome::done();
}

bool OProfile::removeSection(const char* section) {
    if (refusal_ != 0) {
        return refuseAll().accepted();
    }
    const std::string_view name = fileName(argument(section));
    if (!ProfileSyntax::isStorableSection(name)) {
        return false;
    }
    ++revision_;
    if (!document_->removeSection(name)) {
        return false;
    }
    changes_->recordSectionRemoval(name);
    lockRefused_ = false;
    return true;
}

EntryOutcome OProfile::renameSection(std::string_view oldName, std::string_view newName,
                                     bool merge) {
    if (refusal_ != 0) {
        return refuseAll();
    }
    const std::string_view from = fileName(oldName);
    const std::string_view to = fileName(newName);
    if (!ProfileSyntax::isStorableSection(to)) {
        return refuse(EINVAL, EntryRule::sectionName);
    }
    if (!ProfileSyntax::isStorableSection(from) || !document_->hasSection(from)) {
        return EntryOutcome::unchanged();
    }
    if (!SectionRename::applies(*document_, from, to, merge)) {
        return refuse(EEXIST, EntryRule::sectionName);
    }
    if (!SectionRename::apply(document_, from, to, ProfileFile::sizeLimit())) {
        return refuse(EFBIG, EntryRule::sizeBound);
    }
    changes_->recordRename(from, to, merge);
    lockRefused_ = false;
    return EntryOutcome::done();
}

std::vector<UnreadLine> OProfile::findUnreadLines() const {
    return document_ ? ProfileCheck(*document_).unreadLines() : std::vector<UnreadLine>();
}

std::uint32_t OProfile::getSectionEntries(const char* section, char* buffer, std::uint32_t size) {
    if (!document_) {
        return emptyList(buffer, size);
    }
    const std::string_view name = fileName(argument(section));
    const auto forEach = [&](auto visit) { document_->forEachEntry(name, visit); };
    return listNames(forEach, buffer, size);
}

std::uint32_t OProfile::getSections(const char*, char* buffer, std::uint32_t size) {
    if (!document_) {
        return emptyList(buffer, size);
    }
    const auto forEach = [&](auto visit) { document_->forEachSection(visit); };
    return listNames(forEach, buffer, size);
}

std::uint64_t OProfile::listSections(std::uint64_t cursor, std::size_t limit, std::string& names) {
    if (!document_ || cursor == ListEnd) {
        return ListEnd;
    }
    return document_->addSectionsFrom(cursor, nameAdder(names, limit));
}

std::uint64_t OProfile::listSectionEntries(const char* section, std::uint64_t cursor,
                                           std::size_t limit, std::string& names) {
    if (!document_ || cursor == ListEnd) {
        return ListEnd;
    }
    return document_->addEntriesFrom(fileName(argument(section)), cursor, nameAdder(names, limit));
}

bool OProfile::flush() {
    return flushWithin(ProfileLock::waitLimit());
}

void OProfile::takeInOutsideChanges(bool rewritten) {
    if (!file_) {
        return;
    }
    if (!file_->changedOnDisk()) {
        if (rewritten) {
            takeInRewrite();
        }
        return;
    }
    const ProfileFailure failure = failure_;
    if (!takeIn(false)) {
        failure_ = failure;
    }
}

void OProfile::takeInRewrite() {
    const FileLocation target = file_->target();
    std::size_t size = 0;
    std::unique_ptr<char[]> text = target.valid() ? readWhole(target, size) : nullptr;
    if (!text || isWideEncoded({text.get(), size})) {
        return;
    }
    adopt(std::move(text), size);
}

void OProfile::recordOutsideChanges(bool record) {
    recording_ = record;
    if (!record) {
        outside_.clear();
    }
}

std::vector<ProfileDiff::Change> OProfile::takeOutsideChanges() {
    return std::exchange(outside_, {});
}

bool OProfile::readValue(const char* section, const char* entry, String& value) {
    if (section == nullptr || entry == nullptr) {
        value = String();
        return false;
    }
    return OProfile::readText(section, entry, value);
}

bool OProfile::readText(std::string_view section, std::string_view entry, String& value) {
    const auto found = find(section, entry);
    value = found ? String(*found) : String();
    return found.has_value();
}

std::optional<OProfile::Place> OProfile::locate(std::string_view section, std::string_view entry) {
    const auto found = find(section, entry);
    if (!found) {
        return std::nullopt;
    }
    return Place{*found, revision_};
}

std::optional<std::string_view> OProfile::valueAt(const Place& place) const {
    if (place.revision != revision_) {
        return std::nullopt;
    }
    return place.value;
}

bool OProfile::readAllValues(const char* section, const char* entry, std::vector<String>& values) {
    values.clear();
    if (document_ && section != nullptr && entry != nullptr) {
        document_->forEachValue(fileName(section), fileName(entry),
                                [&](std::string_view value) { values.emplace_back(value); });
    }
    return !values.empty();
}

bool OProfile::hasSection(const char* section) {
    return document_ && section != nullptr && document_->hasSection(fileName(section));
}

bool OProfile::getProfileName(char* buffer, std::uint32_t size, const char* baseName,
                              const char* location) {
    return UserProfileLocator::locate(buffer, size, baseName, location);
}

bool OProfile::boolOf(std::optional<std::string_view> value, bool defaultValue) {
    if (!value) {
        return defaultValue;
    }
    if (isOneOf(*value, trueTexts)) {
        return true;
    }
    return isOneOf(*value, falseTexts) ? false : defaultValue;
}

std::uint32_t OProfile::identOf(std::optional<std::string_view> value, std::uint32_t firstId,
                                const char* const* texts, std::uint32_t defaultId) {
    if (!value || texts == nullptr) {
        return defaultId;
    }
    for (std::uint32_t index = 0; texts[index] != nullptr; ++index) {
        if (CaseFold::equal(*value, texts[index])) {
            return firstId + index;
        }
    }
    return defaultId;
}

std::optional<std::string_view> OProfile::find(std::string_view section,
                                               std::string_view entry) const {
    if (!document_) {
        return std::nullopt;
    }
    return document_->value(fileName(section), fileName(entry));
}

EntryOutcome OProfile::writeText(std::string_view section, std::string_view entry,
                                 std::string_view value) {
    return change(section, entry, value);
}

EntryOutcome OProfile::change(std::string_view section, std::string_view entry,
                              std::string_view value) {
    if (refusal_ != 0) {
        return refuseAll();
    }
    const std::string_view sectionName = fileName(section);
    const std::string_view entryName = fileName(entry);
    if (!ProfileSyntax::isStorableSection(sectionName)) {
        return refuse(EINVAL, EntryRule::sectionName);
    }
    if (!ProfileSyntax::isStorableEntry(entryName)) {
        return refuse(EINVAL, EntryRule::entryName);
    }
    if (!ProfileSyntax::isStorableValue(value)) {
        return refuse(EINVAL, EntryRule::value);
    }
    if (document_->serializedSizeAfterSet(sectionName, entryName, value) >
        ProfileFile::sizeLimit()) {
        return refuse(EFBIG, EntryRule::sizeBound);
    }
    ++revision_;
    if (!document_->set(sectionName, entryName, value)) {
        return EntryOutcome::unchanged();
    }
    changes_->recordWrite(sectionName, entryName);
    lockRefused_ = false;
    return EntryOutcome::done();
}

bool OProfile::flushWithin(std::chrono::milliseconds wait) {
    if (!document_) {
        return fail(ProfileFailure{EBADF, {}});
    }
    if (!saves_ || (changes_->empty() && !file_->changedOnDisk())) {
        return true;
    }
    return save(wait);
}

bool OProfile::save(std::chrono::milliseconds wait) {
    if (changes_->empty()) {
        // Nothing to write: saves replace the file atomically, so it is read without the lock
        // (M2).
        return takeIn(false);
    }
    const FileLocation target = file_->target();
    struct stat status {};
    if (!target.valid() || !file_->currentStatus(target, status) || !file_->mayWrite(target)) {
        return fail(file_->failure());
    }
    // The lock of the profile's writers as they are now (S1, L1-L3); under it the file is taken
    // in (M1) and written (S3).
    ProfileLock lock;
    lockRefused_ = !lock.acquire(target, ProfileWriters(status), wait);
    if (lockRefused_) {
        return fail(lock.failure());
    }
    return takeIn(true) && writeOut(target, lock);
}

bool OProfile::takeIn(bool create) {
    std::unique_ptr<char[]> text;
    std::size_t size = 0;
    bool fresh = false;
    if (!file_->refresh(create, text, size, fresh)) {
        return fail(file_->failure());
    }
    if (!fresh) {
        return true;
    }
    if (isWideEncoded({text.get(), size})) {
        // Another process made it UTF-16 or UTF-32: it is read as it is, and no longer changed
        // (O3; a Writable profile becomes Refusing changes).
        if (!changes_->empty()) {
            return fail(ProfileFailure{EILSEQ, path_});
        }
        refusal_ = refusal_ == 0 ? EILSEQ : refusal_;
    }
    adopt(std::move(text), size);
    return true;
}

void OProfile::adopt(std::unique_ptr<char[]> text, std::size_t size) {
    auto document = std::make_unique<ProfileDocument>(std::move(text), size);
    changes_->replay(*document_, document);
    if (recording_) {
        ProfileDiff::collect(*document_, *document, outside_);
    }
    document_ = std::move(document);
    ++revision_;
}

bool OProfile::writeOut(const FileLocation& target, ProfileLock& lock) {
    if (document_->modified()) {
        // Written from the model as it stands, without a copy of the whole file.
        const ProfileDocument& document = *document_;
        const auto content = [&](FileSink& sink) {
            document.write([&](std::string_view bytes) { sink.put(bytes); });
        };
        std::size_t size = 0;
        if (!file_->replace(target, content, size, lock)) {
            return fail(file_->failure());
        }
        document_->markSaved();
        if (document_->abandonedTextSize() > size / 2) {
            // Many values replaced since the text was read: start again from the saved bytes,
            // so that replaced line texts do not pile up in memory.
            std::unique_ptr<char[]> text = document_->serialize(size);
            document_ = std::make_unique<ProfileDocument>(std::move(text), size);
            ++revision_;
        }
    }
    changes_->clear();
    return true;
}

EntryOutcome OProfile::refuse(int error, EntryRule rule) {
    static_cast<void>(fail(ProfileFailure{error, path_, rule}));
    return EntryOutcome::refused(error, rule);
}

EntryOutcome OProfile::refuseAll() {
    if (!document_) {
        return refuse(EBADF, EntryRule::noFile);
    }
    return refuse(refusal_, refusal_ == EILSEQ ? EntryRule::wideEncoding : EntryRule::readOnly);
}

bool OProfile::fail(const ProfileFailure& failure) {
    failure_ = failure;
    return false;
}

} // namespace vos
