// ProfileReads answers qconfig's reading commands (get, resolve and the typed values) from one
// open configuration manager: every value is read through its XEntryText as the file's 8-bit
// text. A section whose name holds "/", which the registry's key paths cannot spell, is found
// through the listing of the root key. Owned by ProfileCommands; used by one thread, the manager
// does its own locking.
#pragma once

#include "tools/qconfig/CommandOptions.hpp"
#include "tools/qconfig/KeyArgument.hpp"

#include "quellon/runtime/XConfigManager.hpp"
#include "quellon/runtime/XEntryText.hpp"
#include "quellon/runtime/XEntryValues.hpp"
#include "quellon/runtime/XRegistryKey.hpp"

#include <optional>
#include <string>
#include <vector>

namespace qconfig {

class ProfileReads {
public:
    /// Reads of the profile file through text and values; root is its root key, config the
    /// manager that substitutes variables.
    ProfileReads(XEntryTextRef text, XEntryValuesRef values, XConfigManagerRef config,
                 XRegistryKeyRef root, const std::string& file);
    ProfileReads(const ProfileReads&) = delete;
    ProfileReads& operator=(const ProfileReads&) = delete;

    /// The values get prints: the entry's (every copy with --all), else --default; throws
    /// status 1 when there are none.
    [[nodiscard]] std::vector<std::string> values(const KeyArgument& key,
                                                  const CommandOptions& options);
    /// One of the values in the form get prints for --type (a path with its variables
    /// substituted); throws status 3 as typed() does.
    [[nodiscard]] std::string shown(const KeyArgument& key, std::string value,
                                    const CommandOptions& options);
    /// The entry's value with its variables substituted; throws status 1 when it is missing.
    [[nodiscard]] std::string resolved(const KeyArgument& key);
    /// The text with its variables substituted.
    [[nodiscard]] std::string substituted(const std::string& text);
    /// The value in the form --type asks for; throws status 3 when it is not of the type, with
    /// the value masked when the key is the mail password.
    [[nodiscard]] static std::string typed(const KeyArgument& key, std::string value,
                                           const std::optional<CommandOptions::Type>& type);
    /// The value of the entry as the file's 8-bit text; throws status 1 when the entry or its
    /// section does not exist.
    [[nodiscard]] std::string readText(const KeyArgument& key);
    /// The key of the section, or empty when it does not exist.
    [[nodiscard]] XRegistryKeyRef findSection(const std::string& section);
    /// The key of the section; throws status 1 when it does not exist.
    [[nodiscard]] XRegistryKeyRef openSection(const KeyArgument& key);

private:
    const XEntryTextRef text_;
    const XEntryValuesRef values_;
    const XConfigManagerRef config_;
    const XRegistryKeyRef root_;
    const std::string& file_;
};

} // namespace qconfig
