#include "quellon/settings/ComponentLibrary.hpp"

#include "quellon/settings/Error.hpp"

#include <cerrno>
#include <dlfcn.h>

#ifndef QUELLON_COMPONENT_FILE_NAME
#error "QUELLON_COMPONENT_FILE_NAME must name the component library's file"
#endif

// The component's folder relative to the folder of the object that holds this code: the same
// folder for the shared settings library, the library folder for a program linked statically.
#ifndef QUELLON_COMPONENT_FOLDER_FROM_CODE
#define QUELLON_COMPONENT_FOLDER_FROM_CODE ""
#endif

namespace quellon {

namespace {

/// The text of the loader's last error, or a fallback when it has none.
std::string loaderError() {
    const char* error = dlerror();
    return error ? error : "unknown error";
}

/// The folder of the shared object or program that holds this function, with a trailing '/', or
/// "" when the loader cannot tell.
std::string settingsLibraryFolder() {
    Dl_info info{};
    if (dladdr(reinterpret_cast<const void*>(&settingsLibraryFolder), &info) == 0 ||
        info.dli_fname == nullptr) {
        return {};
    }
    const std::string library(info.dli_fname);
    return library.substr(0, library.rfind('/') + 1);
}

} // namespace

// Functions are bound on their first call: a command calls fewer than half of the library's
// imports, and binding all of them at load was half of the load's work. The library is
// linked with --no-undefined against the runtime of the same version, and its data references
// (vtables, type information) are still all resolved at load.
ComponentLibrary::ComponentLibrary(std::string path)
    : path_(std::move(path))
    , handle_(dlopen(path_.c_str(), RTLD_LAZY | RTLD_LOCAL)) {
    if (handle_ == nullptr) {
        throw Error("cannot load the component library: " + loaderError(), ELIBACC, path_);
    }
    bindEntryPoints();
}

ComponentLibrary::ComponentLibrary(InProcess)
    : path_("the running process")
    , handle_(RTLD_DEFAULT) {
    bindEntryPoints();
}

std::shared_ptr<const ComponentLibrary>
ComponentLibrary::locate(const std::filesystem::path& path) {
    if (!path.empty()) {
        return std::make_shared<const ComponentLibrary>(path.string());
    }
    if (dlsym(RTLD_DEFAULT, "exService_getSmartFactory") != nullptr) {
        return std::shared_ptr<const ComponentLibrary>(new ComponentLibrary(InProcess{}));
    }
    return std::make_shared<const ComponentLibrary>(defaultPath());
}

std::string ComponentLibrary::defaultPath() {
    return settingsLibraryFolder() + QUELLON_COMPONENT_FOLDER_FROM_CODE +
           QUELLON_COMPONENT_FILE_NAME;
}

void ComponentLibrary::bindEntryPoints() {
    getFactory_ =
        reinterpret_cast<exService_getFactory_Function>(entryPoint("exService_getFactory"));
    getSmartFactory_ = reinterpret_cast<exService_getSmartFactory_Function>(
        entryPoint("exService_getSmartFactory"));
    writeRegEntry_ =
        reinterpret_cast<exService_writeRegEntry_Function>(entryPoint("exService_writeRegEntry"));
    getVersionInfo_ = reinterpret_cast<GetVersionInfo_Function>(entryPoint("GetVersionInfo"));
}

void* ComponentLibrary::entryPoint(const char* name) const {
    dlerror();
    void* address = dlsym(handle_, name);
    if (address == nullptr) {
        throw Error(path_ + " is not a Quellon component library: it has no entry point " + name,
                    ENOEXEC, path_);
    }
    return address;
}

XInterfaceRef ComponentLibrary::getFactory(const rtl::OUString& implementationName,
                                           const XMultiServiceFactoryRef& serviceManager,
                                           const XRegistryKeyRef& key) const {
    XMultiServiceFactoryIfc manager = smart2qex(serviceManager);
    XRegistryKeyIfc keyValue = smart2qex(key);
    return qex2smart(getFactory_(implementationName.getStr(), manager, keyValue));
}

void ComponentLibrary::getSmartFactory(const char* implementationName,
                                       const XMultiServiceFactoryRef& serviceManager,
                                       XInterfaceRef& factory) const {
    getSmartFactory_(implementationName, serviceManager, factory);
}

bool ComponentLibrary::writeRegistration(const XRegistryKeyRef& key) const {
    XRegistryKeyIfc keyValue = smart2qex(key);
    return writeRegEntry_(keyValue);
}

std::unique_ptr<VersionInfo> ComponentLibrary::versionInfo() const {
    return std::unique_ptr<VersionInfo>(getVersionInfo_());
}

} // namespace quellon
