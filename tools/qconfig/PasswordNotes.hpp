// PasswordNotes says on qconfig's reporter what a command did to the mail password, which lives in
// memory only: the note after a set or a delete of it, and the warning, once per run, when the
// file still holds it in plain text. Owned by ProfileCommands; used by one thread, not locked.
#pragma once

#include "tools/qconfig/KeyArgument.hpp"
#include "tools/qconfig/Reporter.hpp"

#include <string>

namespace qconfig {

class PasswordNotes {
public:
    /// Notes that go to messages.
    explicit PasswordNotes(Reporter& messages)
        : messages_(messages) {}
    PasswordNotes(const PasswordNotes&) = delete;
    PasswordNotes& operator=(const PasswordNotes&) = delete;

    /// Whether the key is the mail password (in any spelling the file matches).
    [[nodiscard]] static bool concern(const KeyArgument& key);
    /// Notes, when the key is the mail password, that a set kept it in memory only; answers
    /// whether it was.
    bool noteSet(const KeyArgument& key);
    /// Notes, when the key is the mail password, that a delete found it outside the profile;
    /// answers whether it was.
    bool noteDelete(const KeyArgument& key);
    /// Warns, the first time only, that file still holds the mail password.
    void warnStillInFile(const std::string& file);

private:
    Reporter& messages_;
    bool secretReported_ = false;
};

} // namespace qconfig
