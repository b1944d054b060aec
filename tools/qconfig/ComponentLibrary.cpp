/*
 * Loads a shared library at run time and calls into it through four function pointers. The
 * constructor opens the file and resolves all four, throwing at the first failure, so a
 * constructed object has each pointer set and the calling methods need no checks. The default path
 * is worked out from where the running program lies, not from the working directory.
 */
#include "tools/qconfig/ComponentLibrary.hpp"

#include "tools/qconfig/CommandFailure.hpp"

#include <dlfcn.h>
#include <limits.h>
#include <unistd.h>

#ifndef QCONFIG_LIBRARY_FROM_PROGRAM
#error "QCONFIG_LIBRARY_FROM_PROGRAM must name the component library relative to qconfig's folder"
#endif

namespace qconfig {

namespace {

/// The directory of the running program, with a trailing '/', or "" when it cannot be found.
std::string programDirectory() {
    char buffer[PATH_MAX];
    // readlink writes no terminating NUL, so the string below is built from the returned length.
    const ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (length <= 0) {
        return {};
    }
    const std::string program(buffer, static_cast<std::size_t>(length));
    // The + 1 keeps the slash: "/opt/bin/qconfig" becomes "/opt/bin/".
    return program.substr(0, program.rfind('/') + 1);
}

/// The text of the loader's last error, or a fallback when it has none.
std::string loaderError() {
    // Reading the error also clears it, so the result is kept and not asked for twice.
    const char* error = dlerror();
    return error ? error : "unknown error";
}

} // namespace

// path_ must stay declared before handle_, as dlopen reads the member that path was moved into.
// RTLD_NOW makes unresolved functions fail here, not at a later call.
ComponentLibrary::ComponentLibrary(std::string path)
    : path_(std::move(path))
    , handle_(dlopen(path_.c_str(), RTLD_NOW | RTLD_LOCAL)) {
    if (handle_ == nullptr) {
        throw CommandFailure(ExitStatus::Failure,
                             "cannot load the component library: " + loaderError());
    }
    getFactory_ =
        reinterpret_cast<exService_getFactory_Function>(entryPoint("exService_getFactory"));
    getSmartFactory_ = reinterpret_cast<exService_getSmartFactory_Function>(
        entryPoint("exService_getSmartFactory"));
    writeRegEntry_ =
        reinterpret_cast<exService_writeRegEntry_Function>(entryPoint("exService_writeRegEntry"));
    getVersionInfo_ = reinterpret_cast<GetVersionInfo_Function>(entryPoint("GetVersionInfo"));
}

std::string ComponentLibrary::defaultPath() {
    return programDirectory() + QCONFIG_LIBRARY_FROM_PROGRAM;
}

void* ComponentLibrary::entryPoint(const char* name) const {
    dlerror();
    void* address = dlsym(handle_, name);
    if (address == nullptr) {
        throw CommandFailure(ExitStatus::Failure, path_ +
                                                      " is not a Quellon component library: it has "
                                                      "no entry point " +
                                                      name);
    }
    return address;
}

// The references pass through smart2qex on the way in and the result through qex2smart on the way
// out; getSmartFactory hands its references over unconverted.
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

// The caller owns the record and frees it with delete; a null answer becomes an empty pointer.
std::unique_ptr<VersionInfo> ComponentLibrary::versionInfo() const {
    return std::unique_ptr<VersionInfo>(getVersionInfo_());
}

} // namespace qconfig
