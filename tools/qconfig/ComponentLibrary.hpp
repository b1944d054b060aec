// ComponentLibrary is the component library as a host loads it: opened by file name at run time,
// its four entry points looked up by their plain names. The library stays loaded until the process
// ends, since objects it made may outlive this object. Immutable after construction, so any thread
// may use it.
#pragma once

#include "component/ComponentEntry.hpp"

#include "runtime/OUString.hpp"

#include <memory>
#include <string>

namespace qconfig {

class ComponentLibrary {
public:
    /// Loads the library at path; throws a CommandFailure (status 3) that names the file and the
    /// cause when it cannot be loaded or lacks an entry point.
    explicit ComponentLibrary(std::string path);
    ComponentLibrary(const ComponentLibrary&) = delete;
    ComponentLibrary& operator=(const ComponentLibrary&) = delete;

    /// The library installed beside the running program: the library directory of the
    /// installation layout, relative to the program's directory.
    [[nodiscard]] static std::string defaultPath();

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
    /// The entry point called name; throws a CommandFailure when the library lacks it.
    [[nodiscard]] void* entryPoint(const char* name) const;

    std::string path_;
    void* handle_;
    exService_getFactory_Function getFactory_;
    exService_getSmartFactory_Function getSmartFactory_;
    exService_writeRegEntry_Function writeRegEntry_;
    GetVersionInfo_Function getVersionInfo_;
};

} // namespace qconfig
