// OProfile is the profile component: it holds one profile file (named [sections] of entry=value
// lines) as an in-memory model, answers reads from it and saves changes back to the file. Its
// owner (a ProfileCache, which derives from it) serialises every call, as it has no lock of its
// own; processes sharing the file are kept apart by an exclusive advisory lock on the file.
//
// File model and format (the one description of the profile file format; other headers and the
// README point here)
// - open() reads the whole file into a model that keeps every line; lookups go through hash
//   indexes and take constant time on average. Section and entry names match without regard to
//   ASCII letter case and have the blanks (spaces, tabs) around them removed, in the file and in
//   the arguments alike.
// - Lines end with LF, CRLF or a lone CR. A UTF-8 byte-order mark is recognised at the start of
//   the file only; elsewhere its bytes are ordinary text.
// - "[name]" opens a section; blanks and a comment (";" or "#") may follow the "]". A repeated
//   header continues the first section of that name. A line that begins with "[" but is no valid
//   header is kept as it stands, and the entries after it up to the next valid header belong to
//   no section (they are kept but never read), so that they cannot leak into the section above.
// - "name=value" is an entry. The value is the text after the first "=" with the blanks around it
//   removed; if it then begins and ends with '"', that one pair is removed. Of a repeated entry
//   the first is read and written; the others stay in the file untouched.
// - Blank lines, comment lines (first non-blank ";" or "#"), entries before the first header,
//   entry lines holding a NUL byte or a name that could not be written (see below) and every
//   other line are kept as they stand and take no part in lookups.
//
// Writing
// - An entry name is refused when it is empty, holds "=", CR or LF, or begins with "[", ";" or
//   "#" (the line would read as a header or a comment); "[" and "]" after its first character are
//   kept ("Name[de]", "Key[$e]"). A section name is refused when it is empty or holds "]", CR or
//   LF. A value is refused when it holds CR or LF. A refused write answers false and changes
//   nothing.
// - The writer quotes a value that has blanks at either end or begins and ends with '"', so every
//   value written reads back identical. Writing the value an entry already holds changes nothing
//   and is no change of this profile's.
// - A changed entry keeps its line's name spelling and the text up to the value; a new entry goes
//   after the last entry of its section, a new section ("[name]") at the end of the file. New
//   lines use the file's first line ending (LF when it has none); a last line without a line
//   ending gets one when a line is added after it. removeEntry() removes every line of the entry,
//   duplicates included, so the entry is gone for good. A section stays listed after its last
//   entry was removed, and its header stays in the file, until removeSection() takes away a
//   section that holds nothing but blank lines.
// - Booleans are stored as "true" and "false"; readBool() also accepts "1", "yes", "on" and "0",
//   "no", "off" (any letter case) and answers the default for anything else. An identifier is
//   stored as its text: id = firstId + index into the null-terminated texts array; readIdent()
//   matches the stored text ignoring ASCII case and answers the default when nothing matches.
//
// Saving and other processes
// - flush() and close() write the file only when this profile changed something. Every line
//   nobody changed is written back byte for byte. A save is atomic: a temporary file in the
//   target's directory is written, flushed to disk and renamed over the profile, then the
//   directory is flushed. Permission bits (and, where allowed, owner and group) are kept; a
//   profile reached through a symbolic link is saved at the link's target and the link stays.
// - Each save that writes holds the profile's ProfileLock: an exclusive flock() on the lock file
//   ".<name>.lock" beside the target, which needs the right to write the profile, lasts exactly
//   as long as the save, is dropped by the kernel when a process dies, and is waited for at most
//   ProfileLock::waitLimit() (5 s) before the save fails with EWOULDBLOCK; the lock file stays.
//   Temporary files are ".<name>.<pid>.XXXXXX" (XXXXXX random); a save removes those whose
//   process has ended. The profile's folder is opened once, at open(), and the file, its lock
//   file and its temporary files are named relative to it, so a path longer than PATH_MAX works
//   (each of its parts within NAME_MAX); a symbolic link is followed to its target (at most 40
//   links in a row) relative to the link's folder.
//   Under the lock the file on disk is compared with the one read (device, inode, size,
//   modification time; the inode read stays open read-only, so its number cannot be reused); if it
//   changed, it is read again and this profile's own changes since the last open or flush (the
//   final write or removal of each entry it changed) are applied to the fresh content, which is
//   then saved, so an entry that both changed ends with the value of the later flush. After
//   flush() the model holds that merged content. flush() with nothing to save still takes in a
//   file that another process has changed, without the lock (saves replace files atomically); a
//   file deleted meanwhile stays deleted, unless this profile has changes to save, which then
//   make it again.
// - takeInOutsideChanges() takes in such a file without saving anything, by the same rules; it
//   works on read-only profiles too (which hold their file open read-only as well, and whose
//   flush() takes in nothing). While recordOutsideChanges(true) is on, every take-in, whichever
//   operation made it, records the entries whose values it changed in the model (ProfileDiff),
//   for takeOutsideChanges(); own saves take in nothing, so they record nothing.
//
// Options and failures
// - Option 16 (TOption_ReadWrite) opens for reading and writing and creates a missing file at
//   once, empty; open() fails when that is impossible. Any other option opens read-only: the file
//   must exist, every change is refused and the file is never written. A file larger than
//   ProfileFile::sizeLimit() (4 GiB - 1 bytes) is not opened (EFBIG), and a change after which
//   the saved file would be larger is refused. A file that begins with a UTF-16 or UTF-32
//   byte-order mark (either byte order) opens read-only whatever the option: it reads as far as
//   its bytes allow, and every change is refused (EILSEQ).
// - Every failure records its cause, which lastFailure() answers (see ProfileFailure).
// - While no file is open every operation fails without effect: readString() answers false with
//   an empty buffer, readValue() false with an empty value, writes and removals false, the list
//   operations 0 and flush() false.
#pragma once

#include "profile/detail/ProfileDiff.hpp"
#include "profile/detail/ProfileFailure.hpp"
#include "runtime/String.hpp"

#include <cerrno>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class FileLocation;

namespace vos {

class ProfileChangeLog;
class ProfileDocument;
class ProfileFile;

class OProfile {
public:
    enum TProfileOption : std::uint32_t {
        TOption_Default = 0,
        TOption_ReadOnly = 2,
        TOption_ReadWrite = 16
    };

    OProfile();
    /// Closes a file still open, saving its changes.
    virtual ~OProfile();
    OProfile(const OProfile&) = delete;
    OProfile& operator=(const OProfile&) = delete;

    /// Opens the profile at path (a file still open is closed first); true when it is usable.
    bool open(const char* path, TProfileOption option);
    /// Saves pending changes (see flush) and releases the file; nothing when none is open.
    void close();

    /// True exactly when the entry exists. With a buffer of size >= 1 it then holds the value,
    /// cut to size - 1 bytes and NUL-terminated; a missing entry leaves defaultText there (cut
    /// likewise), or an empty text when defaultText is null.
    virtual bool readString(const char* section, const char* entry, char* buffer,
                            std::uint32_t size, const char* defaultText);
    /// The stored boolean (storage forms above), or defaultValue.
    virtual bool readBool(const char* section, const char* entry, bool defaultValue);
    /// firstId + the index of the stored text in texts (a null-terminated array), or defaultId.
    virtual std::uint32_t readIdent(const char* section, const char* entry, std::uint32_t firstId,
                                    const char* const* texts, std::uint32_t defaultId);
    /// Adds the section and entry when missing, or replaces the value; false when refused.
    virtual bool writeString(const char* section, const char* entry, const char* value);
    /// Stores "true" or "false".
    virtual bool writeBool(const char* section, const char* entry, bool value);
    /// Stores texts[id - firstId]; false when id names no text of the array.
    virtual bool writeIdent(const char* section, const char* entry, std::uint32_t firstId,
                            const char* const* texts, std::uint32_t id);
    /// Removes the entry; true when there was one to remove.
    virtual bool removeEntry(const char* section, const char* entry);
    /// Removes the section's headers and the blank lines below them when it holds no entry and
    /// nothing but blank lines (a comment, or any other line, keeps it and its header); the
    /// section is then no longer listed. True when it was removed.
    bool removeSection(const char* section);
    /// The entry names of the section in file order, each followed by a NUL, then one more NUL.
    /// Without a buffer (or with size 0): the byte count the whole list needs. With a buffer:
    /// as many whole names as fit before the final NUL; the result is the number of bytes
    /// written, that final NUL included. A missing section lists as empty (1 byte).
    virtual std::uint32_t getSectionEntries(const char* section, char* buffer, std::uint32_t size);
    /// The same for the section names, in file order; first is ignored (callers pass null).
    virtual std::uint32_t getSections(const char* first, char* buffer, std::uint32_t size);
    /// Saves this profile's changes, merged with the file's current content (see above); true on
    /// success, and true with nothing to do. A read-only profile answers true and writes nothing.
    virtual bool flush();

    /// Why the latest failed open, refused change or failed save since open() failed: an errno
    /// value (see ProfileFailure) and the file it concerns; error 0 when none failed.
    [[nodiscard]] const ProfileFailure& lastFailure() const { return failure_; }

    /// Takes in the file when the path now names another file than the one last read or saved,
    /// or that file changed: its content with this profile's unsaved changes replayed on it, as
    /// flush() would, but writing nothing. With rewritten (the file may have been rewritten in
    /// place), the same file with its size and time unchanged is read and compared too: a
    /// rewrite within one tick of the timestamps shows only in its content. A file that is
    /// missing or cannot be read leaves the model, and lastFailure(), as they were.
    void takeInOutsideChanges(bool rewritten = false);
    /// Turns the recording of outside changes on or off (off after open and close); turning it
    /// off forgets what was recorded.
    void recordOutsideChanges(bool record);
    /// The entries that take-ins changed since the last call, oldest take-in first; forgets them.
    [[nodiscard]] std::vector<ProfileDiff::Change> takeOutsideChanges();

    /// The whole value of the entry; false and an empty value when it does not exist.
    virtual bool readValue(const char* section, const char* entry, String& value);
    /// readValue() for names given as text (a name holding NUL is never found).
    virtual bool readText(std::string_view section, std::string_view entry, String& value);
    /// Sets the entry as writeString() does, for names and a value given as text: done,
    /// unchanged when it already held value, or refused with the cause and the rule that
    /// refused it (which lastFailure() then holds too).
    virtual EntryOutcome writeText(std::string_view section, std::string_view entry,
                                   std::string_view value);
    /// Removes the entry as removeEntry() does: done, unchanged when there was none, or refused
    /// (read-only, a wide encoding, no file open) as writeText() is.
    virtual EntryOutcome removeText(std::string_view section, std::string_view entry);
    /// Every value of the entry in file order: the one readValue() reads first, then those of
    /// the later copies that a hand-written file repeats (which are never read otherwise);
    /// false and no values when it does not exist.
    virtual bool readAllValues(const char* section, const char* entry, std::vector<String>& values);
    /// True when a section of that name (ASCII case ignored) exists.
    virtual bool hasSection(const char* section);

    /// Finds the user's own profile of baseName for the product that location names, as
    /// UserProfileLocator::locate does: true with its full path in buffer, or false with the
    /// empty text there.
    static bool getProfileName(char* buffer, std::uint32_t size, const char* baseName,
                               const char* location);

private:
    /// The value of the entry, viewed in the model until its next change; nothing when missing.
    [[nodiscard]] std::optional<std::string_view> find(std::string_view section,
                                                       std::string_view entry) const;
    /// Removes the entry from the model and records it for the merge; answers what it did.
    EntryOutcome erase(std::string_view section, std::string_view entry);
    /// Applies a change to the model and records it for the merge; answers what it did.
    EntryOutcome change(std::string_view section, std::string_view entry, std::string_view value);
    /// Saves the model (when it changed) under the file lock, merging first if the file moved on.
    bool save();
    /// Takes in the file on disk when it is another than the one read, replaying this profile's
    /// changes on it; create makes a missing file again.
    bool takeIn(bool create);
    /// Reads the file held again, whatever its size and time say, and takes in its content.
    void takeInRewrite();
    /// Makes text the model, with the unsaved changes replayed on it, recording what changed.
    void adopt(std::unique_ptr<char[]> text, std::size_t size);
    /// Writes the model, when it differs from the file, over target.
    bool writeOut(const FileLocation& target);
    /// Records a change refused by rule with error; answers the refusal.
    EntryOutcome refuse(int error, EntryRule rule);
    /// Records the refusal of every change that refusal_ holds; answers it.
    EntryOutcome refuseAll();
    /// Records failure as the cause of the latest failure; answers false.
    bool fail(const ProfileFailure& failure);

    std::unique_ptr<ProfileDocument> document_; // null while no file is open
    std::unique_ptr<ProfileFile> file_;         // null while closed
    std::unique_ptr<ProfileChangeLog> changes_; // this profile's changes since open or flush
    std::string path_;                          // the open profile's absolute path
    int refusal_ = EBADF;    // why every change is refused (0: the profile may be changed)
    bool saves_ = false;     // opened for writing as a file that may be changed: flush() saves
    bool recording_ = false; // take-ins record their changes in outside_
    std::vector<ProfileDiff::Change> outside_;
    ProfileFailure failure_; // the latest failure since open
};

} // namespace vos
