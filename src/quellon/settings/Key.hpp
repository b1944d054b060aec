// quellon::Key names one entry of a profile: "Section/Entry" as qconfig writes it, or a section
// and an entry given apart, for names that hold '/'. A plain value without locking.
#pragma once

#include "quellon/settings/SettingsApi.hpp"

#include <string>
#include <string_view>

namespace quellon {

/// A section and an entry name.
class QUELLON_SETTINGS_API Key {
public:
    /// "Section/Entry", split at the first '/' (so the entry may hold further '/'). Throws Error
    /// (EINVAL) when there is no '/' or either part is empty.
    Key(std::string_view path);
    /// Key(std::string_view(path)).
    Key(const char* path)
        : Key(std::string_view(path)) {}
    /// Key(std::string_view(path)).
    Key(const std::string& path)
        : Key(std::string_view(path)) {}
    /// The entry called entry in the section called section, either of which may hold '/'.
    /// Throws Error (EINVAL) when either is empty.
    Key(std::string_view section, std::string_view entry);

    /// The section name.
    [[nodiscard]] std::string_view section() const {
        return std::string_view(path_).substr(0, slash_);
    }
    /// The entry name.
    [[nodiscard]] std::string_view entry() const {
        return std::string_view(path_).substr(slash_ + 1);
    }
    /// Section and entry joined by '/'.
    [[nodiscard]] const std::string& path() const { return path_; }
    /// True when neither name holds '/', so that path() is a key path of the registry.
    [[nodiscard]] bool plain() const { return plain_; }

private:
    std::string path_;
    std::size_t slash_;
    bool plain_;
};

} // namespace quellon
