/*
 * Turns a key from the command line into text to print: a raw read by section and entry name,
 * then, where asked for, variable substitution and conversion to a type. values() gathers the raw
 * texts and shown() converts one of them, while resolved() reads and substitutes in one step. A
 * missing section or entry surfaces as a CommandFailure with NotFound, which values() can replace
 * with the default. Names and texts are converted to OUString for the manager and the registry,
 * but go to the entry text interface as they are.
 */
#include "tools/qconfig/ProfileReads.hpp"

#include "tools/qconfig/CommandFailure.hpp"
#include "tools/qconfig/PasswordEntry.hpp"
#include "tools/qconfig/PasswordNotes.hpp"
#include "tools/qconfig/TypedValue.hpp"

#include "quellon/runtime/ProfileName.hpp"
#include "quellon/runtime/TextConversion.hpp"

#include <utility>

namespace qconfig {

namespace {

/// The message for a missing entry or section.
std::string missing(const KeyArgument& key, const std::string& file) {
    if (key.isSection()) {
        return "no section '" + key.sectionName() + "' in " + file;
    }
    return "no entry '" + key.entryName() + "' in section '" + key.sectionName() + "' of " + file;
}

} // namespace

// file is kept as a reference, so the caller's string must outlive this object.
ProfileReads::ProfileReads(XEntryTextRef text, XEntryValuesRef values, XConfigManagerRef config,
                           XRegistryKeyRef root, const std::string& file)
    : text_(std::move(text))
    , values_(std::move(values))
    , config_(std::move(config))
    , root_(std::move(root))
    , file_(file) {}

std::vector<std::string> ProfileReads::values(const KeyArgument& key,
                                              const CommandOptions& options) {
    std::vector<std::string> found;
    try {
        if (options.all()) {
            for (const rtl::OUString& value : values_->getEntryValues(
                     Utf8ToOUString(key.sectionName()), Utf8ToOUString(key.entryName()))) {
                found.push_back(OUStringToUtf8(value));
            }
        }
        // Reached without --all, and also when --all finds no copy; readText() then either
        // supplies the single value or throws the precise NotFound message.
        if (found.empty()) {
            found.push_back(readText(key));
        }
    } catch (const CommandFailure& failure) {
        // Only a missing entry or section gives way to --default; another failure passes through
        // even when a default was given.
        if (failure.status() != ExitStatus::NotFound || !options.defaultValue()) {
            throw;
        }
        found.assign(1, *options.defaultValue());
    }
    return found;
}

std::string ProfileReads::shown(const KeyArgument& key, std::string value,
                                const CommandOptions& options) {
    // Variables go first and typed() expands the home directory after them, so a variable that
    // yields "~/x" is expanded too.
    if (options.type() == CommandOptions::Type::Path) {
        value = substituted(value);
    }
    return typed(key, std::move(value), options.type());
}

std::string ProfileReads::resolved(const KeyArgument& key) {
    return substituted(readText(key));
}

std::string ProfileReads::substituted(const std::string& text) {
    return OUStringToUtf8(config_->substituteVariables(Utf8ToOUString(text)));
}

std::string ProfileReads::typed(const KeyArgument& key, std::string value,
                                const std::optional<CommandOptions::Type>& type) {
    if (!type) {
        return value;
    }
    if (*type == CommandOptions::Type::Path) {
        return TypedValue::expandHome(value);
    }
    const std::optional<std::string> canonical = TypedValue::canonical(*type, value);
    if (!canonical) {
        // The rejected text is quoted in the message, so a password has to be masked here.
        const std::string shown =
            PasswordNotes::concern(key) ? PasswordEntry::masked(value) : value;
        throw CommandFailure(ExitStatus::Failure, "the value '" + shown + "' of " + key.path() +
                                                      " is not " + TypedValue::describe(*type));
    }
    return *canonical;
}

std::string ProfileReads::readText(const KeyArgument& key) {
    String text;
    if (!text_->readText(key.sectionName(), key.entryName(), text)) {
        // Called for its exception alone: when the section is missing too, the message names the
        // section instead of the entry.
        static_cast<void>(openSection(key));
        throw CommandFailure(ExitStatus::NotFound, missing(key, file_));
    }
    return std::move(text).str();
}

XRegistryKeyRef ProfileReads::findSection(const std::string& section) {
    if (section.find('/') == std::string::npos) {
        return root_->openKey(Utf8ToOUString(section));
    }
    // A section whose name holds "/" has no key path: its key is found by listing.
    for (const XRegistryKeyRef& listed : root_->openKeys()) {
        if (listed.is() && ProfileName::same(OUStringToUtf8(listed->getKeyName()), section)) {
            return listed;
        }
    }
    return XRegistryKeyRef();
}

XRegistryKeyRef ProfileReads::openSection(const KeyArgument& key) {
    XRegistryKeyRef found = findSection(key.sectionName());
    if (!found.is()) {
        // The key is rebuilt without its entry name so that the message speaks of the section.
        throw CommandFailure(ExitStatus::NotFound,
                             missing(KeyArgument::named(key.sectionName(), ""), file_));
    }
    return found;
}

} // namespace qconfig
