// ComponentLibrary is the component library as a host loads it: opened by file name at run time,
// or found already in the process, its four entry points looked up by their plain names. A loaded
// library stays loaded until the process ends, since objects it made may outlive this object.
// Immutable after construction, so any thread may use it.
#pragma once

#include "quellon/component/ComponentEntry.hpp"
#include "quellon/settings/SettingsApi.hpp"

#include "quellon/runtime/OUString.hpp"

#include <filesystem>
#include <memory>
#include <string>

namespace quellon {

/// The component library's entry points.
class QUELLON_SETTINGS_API ComponentLibrary {
public:
    /// Loads the library at path; throws an Error that names the file and the cause when it
    /// cannot be loaded (ELIBACC) or lacks an entry point (ENOEXEC).
    explicit ComponentLibrary(std::string path);
    ComponentLibrary(const ComponentLibrary&) = delete;
    ComponentLibrary& operator=(const ComponentLibrary&) = delete;

    /// The component for an application: the library at path when path is not empty; otherwise
    /// the entry points already in the process (a program linked with the component, or one that
    /// loaded it with RTLD_GLOBAL) when exService_getSmartFactory is found there; otherwise the
    /// library at defaultPath(). Throws Error as the constructor does.
    [[nodiscard]] static std::shared_ptr<const ComponentLibrary>
    locate(const std::filesystem::path& path);
    /// The component library installed beside the settings library (libquellon_config.so in the
    /// folder that holds libquellon_settings.so, or in the library folder for a program in the
    /// programs' folder that links the settings code statically), as the build tree and the
    /// installation lay them out.
    [[nodiscard]] static std::string defaultPath();

    /// The file loaded, or "the running process" for entry points found in the process.
    [[nodiscard]] const std::string& path() const { return path_; }

    /// The factory for implementationName from exService_getFactory, or an empty reference.
    [[nodiscard]] XInterfaceRef getFactory(const rtl::OUString& implementationName,
                                           const XMultiServiceFactoryRef& serviceManager,
                                           const XRegistryKeyRef& key) const;
    /// exService_getSmartFactory with an ASCII name: factory receives the factory, if any.
    void getSmartFactory(const char* implementationName,
                         const XMultiServiceFactoryRef& serviceManager,
                         XInterfaceRef& factory) const;
    /// exService_writeRegEntry below key; its answer.
    bool writeRegistration(const XRegistryKeyRef& key) const;
    /// A new version record from GetVersionInfo.
    [[nodiscard]] std::unique_ptr<VersionInfo> versionInfo() const;

private:
    struct InProcess {};

    /// The entry points of the running process, whose handle is RTLD_DEFAULT.
    explicit ComponentLibrary(InProcess);
    /// Looks up the four entry points in handle_.
    void bindEntryPoints();
    /// The entry point called name; throws an Error when the library lacks it.
    [[nodiscard]] void* entryPoint(const char* name) const;

    std::string path_;
    void* handle_;
    exService_getFactory_Function getFactory_ = nullptr;
    exService_getSmartFactory_Function getSmartFactory_ = nullptr;
    exService_writeRegEntry_Function writeRegEntry_ = nullptr;
    GetVersionInfo_Function getVersionInfo_ = nullptr;
};

} // namespace quellon
