// OProfile is the profile component: it holds one profile file (named [sections] of entry=value
// lines) as an in-memory model, answers reads from it and saves changes back to the file. Its
// owner (a ProfileCache, which derives from it) serialises every call, as it has no lock of its
// own; processes that save the same file are kept apart by an exclusive lock on a lock file
// beside it, held for each save (S1, L1-L5); reading takes no lock.
//
// This comment is the one description of the profile file format, of saving and of the save
// lock; other headers, the tests and the README name its rules by number: F the format, W the
// changes, S saving, L the save lock, C crashes, M outside changes and the merge, O options and
// failures. The states of an OProfile follow the rules.
//
// The format
//   F1. open() reads the whole file into a model that keeps every line; lookups go through hash
//       indexes and take constant time on average.
//   F2. Section and entry names match without regard to ASCII letter case and have the blanks
//       (spaces, tabs) around them removed, in the file and in the arguments alike.
//   F3. Lines end with LF, CRLF or a lone CR. A UTF-8 byte-order mark is recognised at the start
//       of the file only; elsewhere its bytes are ordinary text.
//   F4. "[name]" opens a section; blanks and a comment (";" or "#") may follow the "]". A
//       repeated header continues the first section of that name. A line that begins with "["
//       but is no valid header is kept as it stands, and the entries after it up to the next
//       valid header belong to no section (they are kept but never read), so that they cannot
//       leak into the section above.
//   F5. "name=value" is an entry. The value is the text after the first "=" with the blanks
//       around it removed; if it then begins and ends with '"', that one pair is removed.
//   F6. Of a repeated entry the first is read and written; the others stay in the file untouched
//       (readAllValues() answers their values after the first's) until the entry is removed (W4).
//   F7. Blank lines, comment lines (first non-blank ";" or "#"), entries before the first header,
//       entry lines holding a NUL byte or a name that could not be written (W1) and every other
//       line are kept as they stand and take no part in lookups.
//   F8. Every call that may change the model (a write, a removal, a take-in, a save that rebuilds
//       the model, open() and close()) moves the model's revision on, whatever it then changed;
//       reads never do. A Place that locate() answered views the value in the model and stays good
//       exactly while the revision is the one it was found at (valueAt()).
//
// Changes
//   W1. An entry name is refused when it is empty, holds "=", CR or LF, or begins with "[", ";"
//       or "#" (the line would read as a header or a comment); "[" and "]" after its first
//       character are kept ("Name[de]", "Key[$e]"). A section name is refused when it is empty or
//       holds "]", CR or LF. A value is refused when it holds CR or LF. Such a write answers false,
//       records EINVAL and changes nothing. A write that would make the file too large (O2) and
//       every change of a profile that is not Writable (see the states) are refused the same way,
//       each with its own cause.
//   W2. The writer quotes a value that has blanks at either end or begins and ends with '"', so
//       every value written reads back identical. Writing the value an entry already holds
//       changes nothing and is no change of this profile's.
//   W3. A changed entry keeps its line's name spelling and the text up to the value; a new entry
//       goes after the last entry of its section (after its first header when it has none), a
//       new section ("[name]") at the end of the file. A new entry is written "name=value",
//       unless every entry of its section has the same blanks before its name, before its "="
//       and after it ("  name = value"): then it gets them too. New lines use the file's first
//       line ending (LF when it has none). A file without a final line ending keeps lacking one:
//       lines added after its last line are joined to it with that line ending, and the new last
//       line is written without one; removing the last line takes the ending of the line before
//       it away. So adding lines and removing them again leaves the file byte for byte as it
//       was, whether saves and opens come between or not. A file emptied of every line is a new
//       file: its lines end with line endings.
//   W4. removeEntry() removes every line of the entry, duplicates included, so the entry is gone
//       for good. A section stays listed after its last entry was removed, and its header stays
//       in the file, until removeSection() takes away a section that holds nothing but blank
//       lines.
//   W6. renameSection() rewrites the name between "[" and "]" of every valid header of the
//       section, repeated ones included, and nothing else: the blanks around the name, what
//       follows the "]", the entries, comments and other lines stay byte for byte. The model is
//       then read again from those bytes, so a rename that merges into an existing section
//       follows F4 and F6 (the renamed headers continue that section; of an entry both hold, the
//       copy first in the file is read). A new name is refused by the rules of W1 for section
//       names. The changes after a rename are replayed after it in a merge (M1).
//   W5. Booleans are stored as "true" and "false"; readBool() also accepts "1", "yes", "on" and
//       "0", "no", "off" (any letter case) and answers the default for anything else. An
//       identifier is stored as its text: id = firstId + index into the null-terminated texts
//       array; readIdent() matches the stored text ignoring ASCII case and answers the default
//       when nothing matches.
//
// Saving. A save that writes creates exactly two files, both in the target's folder and both gone
// when it ends, whether it succeeded, failed, or was ended by a signal that the application
// handles (the save then runs to its end):
//   S1. The lock file ".<name>.lock" (the profile's file name; when that would pass the folder's
//       longest name, NAME_MAX, a start of the name plus "~" and a 64-bit hash of the whole name
//       replaces it, so that every writer derives the same lock name and every name the file
//       system accepts can be saved). It exists only while a save holds it: it is made without a
//       name (O_TMPFILE), given its owner, group and mode, locked with flock(), and only then
//       linked in, so it appears complete and already held; at the end its name is removed while
//       it is still locked, then it is closed.
//   S2. The temporary file, made without a name and written, flushed and given its permission
//       bits (and, for root, the profile's owner and group) while no one can see it; then it is
//       linked in as ".<name>.XXXXXXXX.tmp" (XXXXXXXX random letters and digits; shortened as in
//       S1) and renamed over the profile. Before it gets its name, its device, inode number and
//       random part are written into the lock file. Where the file system cannot make unnamed
//       files, both are made under their names at once (O_EXCL); the temporary file's name is
//       then reserved in the lock file before the file is made, and its inode recorded after.
//   S3. flush() and close() write the file only when this profile changed something. Every line
//       nobody changed is written back byte for byte. A save is atomic: the temporary file (S2)
//       is written, flushed to disk and renamed over the profile, then the directory is flushed.
//       The read, write and execute bits are kept, and the owner and group where the saver may
//       give them (root always; another writer keeps the group when he is a member of it, and
//       becomes the file's owner); a profile reached through a symbolic link is saved at the
//       link's target and the link stays. Each save that writes holds the profile's ProfileLock.
//       Only whoever may write the file itself saves it: the rename would need the folder's
//       permission alone, so a save first checks the file's (EACCES, before any lock is taken).
//   S4. The profile's folder is opened once, at open(), and the file, its lock file and its
//       temporary files are named relative to it, so a path longer than PATH_MAX works (each of
//       its parts within NAME_MAX); a symbolic link is followed to its target (at most 40 links
//       in a row) relative to the link's folder.
//
// Who may take the lock
//   L1. The writers of the profile as it is at this save (ProfileWriters): root, its owner, the
//       members of its group when the group may write it, everyone when others may. The lock
//       file gets read and write bits for exactly those classes, so only a writer can open it;
//       root hands it to the profile's owner and group. Since it is made anew for each save,
//       its permissions follow every chmod and chgrp of the profile.
//   L2. A writer that finds the name taken opens that file and waits for its lock, at most
//       ProfileLock::waitLimit() (5 s), then fails with EWOULDBLOCK. Once it holds the lock it
//       checks that the name still names the file it locked (a holder removes the name before
//       it unlocks), otherwise it starts again. A writer's lock file that this process may not
//       open is waited for the same way and fails with EACCES.
//   L3. Only a lock file of a writer is waited for: a regular file with no other name, owned by
//       a writer (or by this process's user), holding nothing, NUL bytes, or the lock's own first
//       line. Anything else under that name (a file of someone who may not write the profile, a
//       symbolic link, a directory, a named pipe, a file that is no lock file) is never waited
//       for, written or removed: the save fails at once with EEXIST and the path of that file.
//   L4. A save whose lock was refused is not waited for again when the profile is closed:
//       close() tries it once more without waiting, unless something changed since.
//   L5. By L1 to L3, someone who may only read the profile can read it, and even flock() it,
//       without effect on its writers; he cannot open a lock file, so he can make no save wait.
//       Where he may make files in the folder (a sticky /tmp, a group-writable folder), a file of
//       his under the lock's name makes saves fail at once, naming that file, until it is gone.
//
// After a crash
//   C1. A holder that dies (SIGKILL, power loss) leaves at most its lock file, unlocked, and a
//       named temporary file. The next save takes the lock file over at once (the kernel dropped
//       the lock) and removes the temporary file recorded in it, and nothing else: only when the
//       recorded name is a regular file with the recorded device and inode number (any, for a
//       name only reserved), no other name, owned by a writer. Then it uses the lock file as its
//       own and removes it at its end.
//       A lock file is never taken from a live holder, and no name pattern decides what is
//       removed: every other file of the folder is left as it is.
//   C2. The record is not flushed to disk on its own: after a power loss it is there as far as
//       the file system keeps the order of writes (ext4 does by default); a temporary file whose
//       record was lost stays.
//
// Outside changes and the merge
//   M1. Under the lock the file on disk is compared with the one read (device, inode, size,
//       modification time; the inode read stays open read-only, so its number cannot be reused);
//       if it changed, it is read again and this profile's own changes since the last open or
//       successful save (the final write or removal of each entry it changed, then the sections
//       it removed, which go only when nothing but blank lines is left of them) are applied to
//       the fresh content, which is then saved, so an entry that both changed ends with the value
//       of the later flush. After flush() the model holds that merged content.
//   M2. flush() with nothing to save still takes in a file that another process has changed,
//       without the lock (saves replace files atomically); a file deleted meanwhile stays
//       deleted, unless this profile has changes to save, which then make it again.
//   M3. takeInOutsideChanges() takes in such a file without saving anything, by the same rules;
//       it works in every open state, Read-only included (whose flush() takes in nothing). While
//       recordOutsideChanges(true) is on, every take-in, whichever operation made it, records the
//       entries whose values it changed in the model (ProfileDiff), for takeOutsideChanges();
//       what this profile saves itself is taken in by no one, so it records nothing.
//
// Options and failures
//   O1. An option with TOption_ReadWrite (16) and without TOption_ReadOnly (2) opens for reading
//       and writing and creates a missing file at once, empty; open() fails when that is
//       impossible. Any other option opens read-only: the file must exist, every change is
//       refused (EBADF) and the file is never written.
//   O2. A file larger than ProfileFile::sizeLimit() (4 GiB - 1 bytes) is not opened (EFBIG), and
//       a change after which the saved file would be larger is refused (EFBIG).
//   O3. A file that begins with a UTF-16 or UTF-32 byte-order mark (either byte order) opens
//       whatever the option, refusing every change (EILSEQ): it reads as far as its bytes allow.
//       A take-in of a file that another process made so is the same, unless this profile has
//       changes to save: then the model stays as it is and the save fails with EILSEQ.
//   O4. Every failure of open(), of a change and of flush() or close() records its cause, which
//       lastFailure() answers (see ProfileFailure).
//   O5. While no file is open every operation fails and touches no file: readString() answers
//       false with an empty buffer, readValue() false with an empty value, writes and removals
//       false (EBADF), the list operations 0 and flush() false (EBADF).
//
// States. An OProfile is in one of four states, told apart by document_, refusal_ and saves_:
//   Closed            document_, file_ and changes_ null, refusal_ EBADF, saves_ false. After
//                     construction, close() and an open() that failed (open() closes first).
//                     Every operation fails (O5). Left by an open() that succeeds.
//   Read-only         open, refusal_ EBADF, saves_ false. Entered by open() with a read-only
//                     option (O1) of a file without a UTF-16 or UTF-32 mark. Reads answer from
//                     the model, every change is refused (EBADF), flush() answers true and does
//                     nothing; takeInOutsideChanges() takes in (M3). A take-in of a file that
//                     another process made UTF-16 or UTF-32 leaves it Read-only.
//   Writable          open, refusal_ 0, saves_ true. Entered by open() for writing (O1) of a file
//                     without such a mark. Changes go into the model and the change log
//                     (changes_), which flush() and close() save (S3, M1); lockRefused_ marks a
//                     save that did not get the lock, until the next change (L4).
//   Refusing changes  open, refusal_ EILSEQ (O3), every change refused with it. Entered by open()
//                     of a UTF-16 or UTF-32 file with either option (saves_ false: flush() does
//                     nothing, as in Read-only), or from Writable when a take-in finds that
//                     another process made the file so while no change waits (saves_ stays
//                     true: flush() still takes in outside changes, M2).
//   An open state is left only by close() (which open() and the destructor call), into Closed;
//   a file that another process makes UTF-8 again is taken in, but changes stay refused until
//   the profile is opened again. recording_ (M3) is off in Closed and apart from the states.
#pragma once

#include "quellon/profile/detail/ProfileDiff.hpp"
#include "quellon/profile/detail/ProfileFailure.hpp"
#include "quellon/runtime/String.hpp"
#include "quellon/runtime/UnreadLine.hpp"

#include <cerrno>
#include <chrono>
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
class ProfileLock;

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
    /// The stored boolean (storage forms: W5), or defaultValue.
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
    /// The cursor that listSections() and listSectionEntries() answer after the last name.
    static constexpr std::uint64_t ListEnd = UINT64_MAX;
    /// A part of the list of getSections(), so that a long list is never built whole: appends
    /// the names from cursor on (0: the first), each followed by a NUL, to names while it holds
    /// less than limit bytes (always at least one name, when one is left); answers the cursor
    /// of the next part, or ListEnd. A change between two calls may skip or repeat a name.
    virtual std::uint64_t listSections(std::uint64_t cursor, std::size_t limit, std::string& names);
    /// The same for the list of getSectionEntries(section).
    virtual std::uint64_t listSectionEntries(const char* section, std::uint64_t cursor,
                                             std::size_t limit, std::string& names);
    /// Saves this profile's changes, merged with the file's current content (S3, M1, M2); true on
    /// success, and true with nothing to do. A read-only profile answers true and writes nothing.
    virtual bool flush();

    /// The cause of the latest failure since the last open() (a failed open, a refused change, a
    /// failed save; O4): an errno value (see ProfileFailure) and the file it concerns; error 0
    /// when there was none.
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
    /// Where locate() found an entry's value: a view of it in the model and the model's revision
    /// then (F8). Revision 0 is never good: it is the place of a value the model does not hold.
    struct Place {
        std::string_view value;
        std::uint64_t revision = 0;
    };
    /// The place of the entry's value; nothing when it does not exist.
    [[nodiscard]] virtual std::optional<Place> locate(std::string_view section,
                                                      std::string_view entry);
    /// The model's revision (F8).
    [[nodiscard]] std::uint64_t revision() const { return revision_; }
    /// The value at place while its revision is the model's (F8); nothing once it moved on.
    [[nodiscard]] std::optional<std::string_view> valueAt(const Place& place) const;

    /// Every value of the entry in file order: the one readValue() reads first, then those of
    /// the later copies that a hand-written file repeats (which are never read otherwise);
    /// false and no values when it does not exist.
    virtual bool readAllValues(const char* section, const char* entry, std::vector<String>& values);
    /// True when a section of that name (ASCII case ignored) exists.
    virtual bool hasSection(const char* section);
    /// Renames the section (names given as text, trimmed, ASCII case ignored) by rewriting the
    /// name in each of its headers (W6): done, unchanged when oldName does not exist, or refused
    /// with the cause and the rule (a newName no header can hold, EINVAL; a section newName that
    /// exists while merge is false, EEXIST, both EntryRule::sectionName; the size bound; every
    /// change of a profile that is not Writable), which lastFailure() then holds too.
    virtual EntryOutcome renameSection(std::string_view oldName, std::string_view newName,
                                       bool merge);
    /// Every line of the model that takes no part in lookups (F4, F6, F7), in file order, with
    /// the line numbers of the file that a save would write now; empty while no file is open.
    [[nodiscard]] std::vector<UnreadLine> findUnreadLines() const;

    /// Finds the user's own profile of baseName for the product that location names, as
    /// UserProfileLocator::locate does: true with its full path in buffer, or false with the
    /// empty text there.
    static bool getProfileName(char* buffer, std::uint32_t size, const char* baseName,
                               const char* location);

protected:
    /// The boolean that value stands for (storage forms above, ASCII case ignored), or
    /// defaultValue when there is no value or it is another text.
    [[nodiscard]] static bool boolOf(std::optional<std::string_view> value, bool defaultValue);
    /// firstId + the index of value in texts (a null-terminated array; ASCII case ignored), or
    /// defaultId when there is no value, no array, or value is none of its texts.
    [[nodiscard]] static std::uint32_t identOf(std::optional<std::string_view> value,
                                               std::uint32_t firstId, const char* const* texts,
                                               std::uint32_t defaultId);

private:
    /// The value of the entry, viewed in the model until its next change; nothing when missing.
    [[nodiscard]] std::optional<std::string_view> find(std::string_view section,
                                                       std::string_view entry) const;
    /// Removes the entry from the model and records it for the merge; answers what it did.
    EntryOutcome erase(std::string_view section, std::string_view entry);
    /// Applies a change to the model and records it for the merge; answers what it did.
    EntryOutcome change(std::string_view section, std::string_view entry, std::string_view value);
    /// flush(), waiting at most wait for the save lock.
    bool flushWithin(std::chrono::milliseconds wait);
    /// Saves the model (when it changed) under the save lock, taken within wait, merging first
    /// if the file moved on.
    bool save(std::chrono::milliseconds wait);
    /// Takes in the file on disk when it is another than the one read, replaying this profile's
    /// changes on it; create makes a missing file again.
    bool takeIn(bool create);
    /// Reads the file held again, whatever its size and time say, and takes in its content.
    void takeInRewrite();
    /// Makes text the model, with the unsaved changes replayed on it, recording what changed.
    void adopt(std::unique_ptr<char[]> text, std::size_t size);
    /// Writes the model, when it differs from the file, over target, under lock.
    bool writeOut(const FileLocation& target, ProfileLock& lock);
    /// Records a change refused by rule with error; answers the refusal.
    EntryOutcome refuse(int error, EntryRule rule);
    /// Records the refusal of every change that refusal_ holds; answers it.
    EntryOutcome refuseAll();
    /// Records failure as the cause of the latest failure; answers false.
    bool fail(const ProfileFailure& failure);

    // The members that make the states (see the head of this file).
    std::unique_ptr<ProfileDocument> document_; // null exactly in Closed
    std::unique_ptr<ProfileFile> file_;         // null exactly in Closed
    std::unique_ptr<ProfileChangeLog> changes_; // changes since open or the last save (M1)
    std::string path_;                          // the open profile's absolute path
    int refusal_ = EBADF;      // why every change is refused (EBADF, EILSEQ); 0 exactly in Writable
    bool saves_ = false;       // flush() saves or takes in: Writable, or Refusing entered from it
    bool recording_ = false;   // take-ins record their changes in outside_ (M3)
    bool lockRefused_ = false; // the latest save did not get the lock, and nothing changed since
    std::vector<ProfileDiff::Change> outside_;
    ProfileFailure failure_;     // the latest failure since open
    std::uint64_t revision_ = 1; // F8; starts above the revision that is never good
};

} // namespace vos
