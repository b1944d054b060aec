// quellon::Options says how Settings opens a profile, which defaults profiles lie beneath it and
// where the component comes from, set by chained calls: Options().create(true). A plain value
// without locking.
#pragma once

#include <filesystem>
#include <utility>
#include <vector>

namespace quellon {

/// How a profile is opened.
class Options {
public:
    /// Open for reading only: every set raises Error and the file is never written.
    Options& readOnly(bool on) {
        readOnly_ = on;
        return *this;
    }
    /// Create a missing profile at once, empty (ignored with readOnly).
    Options& create(bool on) {
        create_ = on;
        return *this;
    }
    /// The component library to load. Empty (the default): the component already in the
    /// process when it exports its entry points there, otherwise libquellon_config.so in the
    /// folder of libquellon_settings.so (see ComponentLibrary::locate).
    Options& component(std::filesystem::path library) {
        component_ = std::move(library);
        return *this;
    }

    /// Adds a defaults profile beneath the others, read-only: get falls through to it when the
    /// user's profile (and every defaults profile above it) lacks the entry. For
    /// Settings::forApplication it lies beneath the system's defaults. It must exist (Settings
    /// throws Error as open does when it cannot be read).
    Options& defaults(std::filesystem::path file) {
        defaults_.push_back(std::move(file));
        return *this;
    }

    /// Whether the profile is opened for reading only.
    [[nodiscard]] bool readOnly() const { return readOnly_; }
    /// Whether a missing profile is created.
    [[nodiscard]] bool create() const { return create_; }
    /// The component library named, or empty.
    [[nodiscard]] const std::filesystem::path& component() const { return component_; }
    /// The defaults profiles added, the most important first.
    [[nodiscard]] const std::vector<std::filesystem::path>& defaults() const { return defaults_; }

private:
    bool readOnly_ = false;
    bool create_ = false;
    std::filesystem::path component_;
    std::vector<std::filesystem::path> defaults_;
};

} // namespace quellon
