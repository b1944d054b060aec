/*
 * Carries out sets, deletes, section renames and merges on an open profile, and turns refusals
 * into CommandFailures that name the key, the file and the cause. Each public change first checks
 * the write permission, then registers listeners for the entries it touches before it alters them,
 * so that the reporter can see the change. merge() is built on set(), and remove() looks at the
 * profile again afterwards. Successful changes raise changed_, which takeChanged() hands out and
 * clears; the password notes can claim a set or a delete, and then the flag stays as it was.
 */
#include "tools/qconfig/ProfileWrites.hpp"

#include "tools/qconfig/CommandFailure.hpp"
#include "tools/qconfig/ProfileListings.hpp"

#include "quellon/runtime/ProfileName.hpp"
#include "quellon/runtime/TextConversion.hpp"
#include "quellon/settings/FailureCause.hpp"

#include <cerrno>
#include <utility>

namespace qconfig {

using quellon::FailureCause;

// file, reads and notes are held by reference and must outlive this object.
ProfileWrites::ProfileWrites(Manager manager, const std::string& file, bool readOnly,
                             ProfileReads& reads, PasswordNotes& notes,
                             Reference<EventReporter> reporter)
    : manager_(std::move(manager))
    , file_(file)
    , permission_(file, readOnly)
    , reads_(reads)
    , notes_(notes)
    , reporter_(std::move(reporter)) {}

void ProfileWrites::set(const KeyArgument& key, const std::string& value) {
    permission_.check();
    watch(key.sectionName(), key.entryName());
    // Only keys that no registry path can spell need the extra check, since for them a write must
    // not create anything.
    if (!key.reachable()) {
        checkCreatable(key);
    }
    const EntryOutcome outcome =
        manager_.text->writeText(key.sectionName(), key.entryName(), value);
    if (!outcome.accepted()) {
        throw CommandFailure(
            ExitStatus::Failure,
            "cannot set " + key.path() + " in " + file_ + ": " +
                FailureCause::refusal(outcome, key.sectionName(), key.entryName(), value));
    }
    if (!notes_.noteSet(key)) {
        changed_ = true;
    }
}

// Expects a key that is not reachable(). An existing section "a/b" may still gain a new entry "c",
// but a new entry "c/d" is refused in any section; an existing "c/d" passes and can be
// overwritten.
void ProfileWrites::checkCreatable(const KeyArgument& key) {
    const std::string failure = "cannot set " + key.path() + " in " + file_ + ": ";
    if (!manager_.text->hasSection(key.sectionName())) {
        throw CommandFailure(ExitStatus::Failure,
                             failure + "a new section whose name holds '/' cannot be made");
    }
    String ignored;
    if (key.entryName().find('/') != std::string::npos &&
        !manager_.text->readText(key.sectionName(), key.entryName(), ignored)) {
        throw CommandFailure(ExitStatus::Failure,
                             failure + "a new entry whose name holds '/' cannot be made");
    }
}

void ProfileWrites::remove(const KeyArgument& key) {
    permission_.check();
    // Opened only for the exception: a missing section ends the command with NotFound before
    // anything is touched.
    static_cast<void>(reads_.openSection(key));
    if (key.isSection()) {
        removeSection(key);
    } else {
        removeEntry(key);
    }
    // When the notes claim the delete, both the check below and the changed flag are skipped.
    if (notes_.noteDelete(key)) {
        return;
    }
    checkGone(key);
    changed_ = true;
}

void ProfileWrites::removeSection(const KeyArgument& key) {
    if (!key.reachable()) {
        throw CommandFailure(ExitStatus::Failure,
                             "cannot delete section '" + key.sectionName() + "' in " + file_ +
                                 ": a section whose name holds '/' has no key path");
    }
    // The names must be read before the delete, as the listeners are registered per entry and the
    // list is gone afterwards.
    ProfileListings::forEachName(manager_.text->readEntryNames(key.sectionName()),
                                 [&](std::string_view entry) { watch(key.sectionName(), entry); });
    manager_.root->deleteKey(Utf8ToOUString(key.path()));
}

void ProfileWrites::removeEntry(const KeyArgument& key) {
    // Throws NotFound for a missing entry, ahead of the refusals below, which therefore concern
    // entries that exist.
    static_cast<void>(reads_.readText(key));
    watch(key.sectionName(), key.entryName());
    if (key.entryName().find('/') != std::string::npos) {
        throw CommandFailure(ExitStatus::Failure,
                             "cannot delete " + key.path() + " in " + file_ +
                                 ": an entry whose name holds '/' has no key path");
    }
    const EntryOutcome outcome = manager_.text->removeText(key.sectionName(), key.entryName());
    if (!outcome.accepted()) {
        throw CommandFailure(ExitStatus::Failure, "cannot delete " + key.path() + " in " + file_ +
                                                      ": " + FailureCause::describe(outcome.error));
    }
}

void ProfileWrites::checkGone(const KeyArgument& key) {
    if (isGone(key)) {
        return;
    }
    const SaveResult recorded = manager_.checked->lastFailure();
    // The manager's recorded error explains the failure if there is one; error 0 leaves only the
    // plain statement.
    const std::string cause =
        recorded.error != 0 ? FailureCause::describe(recorded.error) : "it is still there";
    throw CommandFailure(ExitStatus::Failure,
                         "cannot delete " + key.path() + " in " + file_ + ": " + cause);
}

bool ProfileWrites::isGone(const KeyArgument& key) {
    const XRegistryKeyRef section = reads_.findSection(key.sectionName());
    if (key.isSection()) {
        // A section that is still found but has no entries left counts as gone.
        return !section.is() || manager_.text->readEntryNames(key.sectionName()).IsEmpty();
    }
    String ignored;
    return !manager_.text->readText(key.sectionName(), key.entryName(), ignored);
}

void ProfileWrites::renameSection(const std::string& oldName, const std::string& newName,
                                  bool merge) {
    permission_.check();
    ProfileListings::forEachName(manager_.text->readEntryNames(oldName),
                                 [&](std::string_view entry) {
                                     // A rename touches each entry under both names, so both are
                                     // watched.
                                     watch(oldName, entry);
                                     watch(newName, entry);
                                 });
    const std::string failure =
        "cannot rename section '" + oldName + "' to '" + newName + "' in " + file_ + ": ";
    // An existing section with "/" in its name passes, so merging into it remains possible.
    if (newName.find('/') != std::string::npos && !manager_.text->hasSection(newName)) {
        // As for set: no key path could reach such a new section.
        throw CommandFailure(ExitStatus::Failure,
                             failure + "a new section whose name holds '/' cannot be made");
    }
    const EntryOutcome outcome = manager_.rename->renameSection(oldName, newName, merge);
    if (outcome.kind == EntryOutcome::Kind::unchanged) {
        throw CommandFailure(ExitStatus::NotFound, "no section '" + oldName + "' in " + file_);
    }
    // Tested ahead of the general refusal so that the user is told about --force.
    if (outcome.error == EEXIST) {
        throw CommandFailure(ExitStatus::Failure, failure + "a section '" + newName +
                                                      "' exists (--force merges into it)");
    }
    if (!outcome.accepted()) {
        throw CommandFailure(ExitStatus::Failure,
                             failure + FailureCause::refusal(outcome, newName, {}));
    }
    changed_ = true;
}

// Works in two passes over the fragment: the first only checks, so a name that cannot be created
// stops the merge with the profile untouched. set() can still throw in the second pass, and
// nothing here takes back the entries set before that.
void ProfileWrites::merge(const XEntryTextRef& fragment, bool keepExisting) {
    permission_.check();
    // What no set could make is refused before anything is set.
    forEachEntry(fragment, [&](const KeyArgument& key) {
        if (!key.reachable()) {
            checkCreatable(key);
        }
    });
    forEachEntry(fragment, [&](const KeyArgument& key) {
        String value;
        String existing;
        // The value is looked up by name, not by position, so a name listed twice gets the same
        // value both times. With keepExisting, the profile is asked at this moment, so entries set
        // earlier in the same merge count as existing.
        if (fragment->readText(key.sectionName(), key.entryName(), value) &&
            !(keepExisting &&
              manager_.text->readText(key.sectionName(), key.entryName(), existing))) {
            set(key, std::string(value.view()));
        }
    });
}

// A section without entries leads to no visit, so merge() does not create it.
template <typename Visit>
void ProfileWrites::forEachEntry(const XEntryTextRef& fragment, Visit visit) {
    ProfileListings::forEachName(fragment->readSectionNames(), [&](std::string_view section) {
        ProfileListings::forEachName(
            fragment->readEntryNames(section), [&](std::string_view entry) {
                visit(KeyArgument::named(std::string(section), std::string(entry)));
            });
    });
}

bool ProfileWrites::takeChanged() {
    return std::exchange(changed_, false);
}

void ProfileWrites::watch(std::string_view section, std::string_view entry) {
    // The listeners match the names of the events as the file does, but their own names as
    // given: without the blanks around each part, the key reaches them in any spelling.
    const std::string entryPath =
        std::string(ProfileName::trim(section)) + "/" + std::string(ProfileName::trim(entry));
    // The reporter is tested first, so watched_ stays empty without one. insert() reports true
    // only for a name not yet in the set, which keeps a second set of the same entry from adding
    // another listener and reporting its events twice.
    if (reporter_.is() && watched_.insert(ProfileName::listenerName(entryPath)).second) {
        manager_.config->addPropertyChangeListener(Utf8ToOUString(entryPath),
                                                   reporter_->asPropertyChangeListener());
    }
}

} // namespace qconfig
