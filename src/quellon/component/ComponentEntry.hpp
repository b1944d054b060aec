/// \file
/// The four functions by which a host's component runtime knows the component library: factories
/// for the library's services in the host's exchange form and in the smart form, the registration
/// entries, and the version record. They keep no state and take no locks; any thread may call them.
/// A host that loads the library at run time looks them up under these plain names; the
/// ..._Function aliases are their pointer types.
#pragma once

#include "quellon/component/VersionInfo.hpp"
#include "quellon/runtime/InterfaceReferences.hpp"
#include "quellon/runtime/QexValue.hpp"
#include "quellon/runtime/XMultiServiceFactory.hpp"

/// Marks the four functions that the component library exports.
#define QUELLON_COMPONENT_API __attribute__((visibility("default")))

#ifdef __clang__
#pragma clang diagnostic push
// The exchange value is a C++ class; the C linkage is there only for the plain symbol name.
#pragma clang diagnostic ignored "-Wreturn-type-c-linkage"
#endif

extern "C" {

/// A factory for the implementation named by the NUL-terminated UTF-16 implementationName, made
/// with serviceManager; a null value when the name matches no implementation exactly (letter case
/// counts, nothing is trimmed) or is null, or when making the factory raised an Exception.
/// registryKey is accepted and not used.
QUELLON_COMPONENT_API XInterfaceIfc exService_getFactory(const char16_t* implementationName,
                                                         XMultiServiceFactoryIfc& serviceManager,
                                                         XRegistryKeyIfc& registryKey);

/// The same for a caller in the smart object model with an ASCII name: factory receives the
/// factory, or an empty reference when the name matches nothing or is null. When making the
/// factory raised an Exception, factory is left as it was. Other exceptions pass.
QUELLON_COMPONENT_API void exService_getSmartFactory(const char* implementationName,
                                                     const XMultiServiceFactoryRef& serviceManager,
                                                     XInterfaceRef& factory);

/// Creates, below key, "/" + implementation name + "/QEX/SERVICES" for each implementation and
/// below that one key per service name. Answers true; the exceptions of createKey pass, and the
/// keys already made stay. A null key raises InvalidRegistryException.
QUELLON_COMPONENT_API bool exService_writeRegEntry(XRegistryKeyIfc& key);

/// A new version record, owned by the caller (free it with delete).
QUELLON_COMPONENT_API VersionInfo* GetVersionInfo();

} // extern "C"

#ifdef __clang__
#pragma clang diagnostic pop
#endif

/// The pointer type of exService_getFactory, for dlsym.
using exService_getFactory_Function = decltype(&exService_getFactory);
/// The pointer type of exService_getSmartFactory, for dlsym.
using exService_getSmartFactory_Function = decltype(&exService_getSmartFactory);
/// The pointer type of exService_writeRegEntry, for dlsym.
using exService_writeRegEntry_Function = decltype(&exService_writeRegEntry);
/// The pointer type of GetVersionInfo, for dlsym.
using GetVersionInfo_Function = decltype(&GetVersionInfo);
