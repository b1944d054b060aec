/*
 * Each note function tests the key itself and stays silent for any other, so a caller can pass
 * every key and branch on the answer. The file warning takes no key and is held back by a flag
 * instead.
 */
#include "tools/qconfig/PasswordNotes.hpp"

#include "tools/qconfig/PasswordEntry.hpp"

namespace qconfig {

bool PasswordNotes::concern(const KeyArgument& key) {
    return PasswordEntry::names(key.sectionName(), key.entryName());
}

bool PasswordNotes::noteSet(const KeyArgument& key) {
    if (!concern(key)) {
        return false;
    }
    messages_.note("INet/MailPassword is kept in memory only and never stored in the profile");
    return true;
}

bool PasswordNotes::noteDelete(const KeyArgument& key) {
    if (!concern(key)) {
        return false;
    }
    messages_.note("INet/MailPassword is kept in memory only; it is not in the profile");
    return true;
}

void PasswordNotes::warnStillInFile(const std::string& file) {
    if (secretReported_) {
        return;
    }
    // Stays set, so a flush from finish() after a flush command does not warn again.
    secretReported_ = true;
    messages_.warning(file + " still holds INet/MailPassword in plain text; it could not be "
                             "taken out of the file");
}

} // namespace qconfig
