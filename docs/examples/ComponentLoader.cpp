#include "docs/examples/ComponentLoader.hpp"

#include <quellon/runtime/XSingleServiceFactory.hpp>

#include <dlfcn.h>

ComponentLoader::ComponentLoader(const char* path) {
    // The library stays loaded for the rest of the process: the objects it makes may outlive
    // this loader.
    void* library = dlopen(path, RTLD_NOW);
    if (library == nullptr) {
        error_ = dlerror();
        return;
    }
    getFactory_ = reinterpret_cast<exService_getSmartFactory_Function>(
        dlsym(library, "exService_getSmartFactory"));
    if (getFactory_ == nullptr) {
        error_ = dlerror();
    }
}

XInterfaceRef ComponentLoader::create(const char* implementationName) {
    if (getFactory_ == nullptr) {
        return XInterfaceRef();
    }
    // No service manager: the objects then end with their last reference.
    XInterfaceRef factory;
    getFactory_(implementationName, XMultiServiceFactoryRef(), factory);
    const XSingleServiceFactoryRef single(factory, USR_QUERY);
    if (!single.is()) {
        error_ = std::string("no implementation ") + implementationName;
        return XInterfaceRef();
    }
    return single->createInstance();
}
