// A small host of the Quellon component library: it loads the library at run time, asks it for a
// ConfigManager factory, opens (and creates) the profile named on the command line, writes one
// entry, reads it back with its variables resolved, and flushes the file. The build names the
// library's file in QUELLON_COMPONENT.
#include <quellon/component/ComponentEntry.hpp>
#include <quellon/runtime/InvalidRegistryException.hpp>
#include <quellon/runtime/TextConversion.hpp>
#include <quellon/runtime/XConfigManager.hpp>
#include <quellon/runtime/XRegistryKey.hpp>
#include <quellon/runtime/XSimpleRegistry.hpp>
#include <quellon/runtime/XSingleServiceFactory.hpp>

#include <dlfcn.h>
#include <iostream>

#ifndef QUELLON_COMPONENT
#error "QUELLON_COMPONENT must name the component library file"
#endif

namespace {

/// Writes Directories/Work-Path to the profile and prints it resolved; false on a mismatch.
bool useProfile(const XInterfaceRef& manager, const char* profile) {
    const XSimpleRegistryRef registry(manager, USR_QUERY);
    const XConfigManagerRef config(manager, USR_QUERY);
    registry->open(StringToOUString(profile), false, true);

    const XRegistryKeyRef root = registry->getRootKey();
    root->createKey(u"Directories/Work-Path")->setStringValue(u"$(user)/work");
    const rtl::OUString stored = root->openKey(u"Directories/Work-Path")->getStringValue();
    const rtl::OUString resolved = config->substituteVariables(stored);
    std::cout << OUStringToString(resolved).str() << '\n';
    config->flush();
    return stored == rtl::OUString(u"$(user)/work") && resolved != stored;
}

/// Prints what went wrong with the component library and answers the exit status for it.
int libraryFailure(const char* what) {
    std::cerr << "quellon_host: " << what << '\n';
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: quellon_host PROFILE\n";
        return 2;
    }
    void* library = dlopen(QUELLON_COMPONENT, RTLD_NOW);
    if (library == nullptr) {
        return libraryFailure(dlerror());
    }
    auto getFactory = reinterpret_cast<exService_getSmartFactory_Function>(
        dlsym(library, "exService_getSmartFactory"));
    if (getFactory == nullptr) {
        return libraryFailure(dlerror());
    }

    // No service manager of its own: the objects then simply end with their last reference.
    XInterfaceRef factory;
    getFactory("com.dorvik.quellon.comp.extensions.ConfigManager", XMultiServiceFactoryRef(),
               factory);
    const XSingleServiceFactoryRef configFactory(factory, USR_QUERY);
    if (!configFactory.is()) {
        return libraryFailure("no ConfigManager in " QUELLON_COMPONENT);
    }
    try {
        return useProfile(configFactory->createInstance(), argv[1]) ? 0 : 1;
    } catch (const InvalidRegistryException&) {
        std::cerr << "quellon_host: cannot open or write " << argv[1] << '\n';
        return 1;
    }
}
