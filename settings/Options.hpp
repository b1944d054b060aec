// quellon::Options says how Settings::open opens a profile and where the component comes from.
// A plain value without locking.
#pragma once

#include <filesystem>

namespace quellon {

/// How a profile is opened.
struct Options {
    /// Open for reading only: every set raises Error and the file is never written.
    bool readOnly = false;
    /// Create a missing profile at once, empty (not with readOnly).
    bool create = false;
    /// The component library to load. Empty: the component already in the process when it
    /// exports its entry points there, otherwise libquellon_config.so in the folder of
    /// libquellon_settings.so (see ComponentLibrary::locate).
    std::filesystem::path component;
};

} // namespace quellon
