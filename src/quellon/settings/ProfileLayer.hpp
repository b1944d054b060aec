// quellon::ProfileLayer is one profile that a Settings object reads: a configuration manager of
// the component, open on the file, with the interfaces the settings use. The Settings object's
// state owns it; the manager does its own locking, so any thread may read through it.
#pragma once

#include "quellon/settings/ComponentLibrary.hpp"
#include "quellon/settings/Key.hpp"

#include "quellon/runtime/XCheckedFlush.hpp"
#include "quellon/runtime/XConfigManager.hpp"
#include "quellon/runtime/XEntryText.hpp"
#include "quellon/runtime/XSimpleRegistry.hpp"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace quellon {

/// An open profile and its manager's interfaces.
class ProfileLayer {
public:
    /// A new manager of library, open on file. Throws Error, "cannot open FILE: CAUSE", when it
    /// cannot be opened (see Settings::open), or when the component lacks an interface.
    [[nodiscard]] static std::unique_ptr<ProfileLayer>
    open(const std::shared_ptr<const ComponentLibrary>& library, const std::filesystem::path& file,
         bool readOnly, bool create);
    /// A new user configuration manager of library, which opens the desktop suite's user
    /// profile by itself. Throws Error as Settings::user does.
    [[nodiscard]] static std::unique_ptr<ProfileLayer>
    openUser(const std::shared_ptr<const ComponentLibrary>& library);

    /// The layer of manager, whose profile is open; throws Error when the manager lacks one of
    /// the interfaces the settings need.
    ProfileLayer(const ComponentLibrary& library, const XInterfaceRef& manager);
    ProfileLayer(const ProfileLayer&) = delete;
    ProfileLayer& operator=(const ProfileLayer&) = delete;

    /// The stored text of the entry; empty when it is missing.
    [[nodiscard]] std::optional<std::string> text(std::string_view section,
                                                  std::string_view entry) const;
    /// True when the entry is there.
    [[nodiscard]] bool has(std::string_view section, std::string_view entry) const;

    const XInterfaceRef manager;       ///< the configuration manager
    const XSimpleRegistryRef registry; ///< its registry, open on the file
    const XConfigManagerRef config;    ///< its listeners and variables
    const XCheckedFlushRef checked;    ///< its save with an answer
    const XEntryTextRef entries;       ///< its reads and writes by name
    const std::filesystem::path file;  ///< the profile's path as the manager completed it
    const bool readOnly;               ///< whether the profile is open for reading only
};

} // namespace quellon
