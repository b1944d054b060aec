#include "quellon/component/ComponentEntry.hpp"

#include "quellon/component/ServiceTable.hpp"
#include "quellon/component/VersionStamp.hpp"

#include "quellon/runtime/Exception.hpp"
#include "quellon/runtime/InvalidRegistryException.hpp"
#include "quellon/runtime/XSingleServiceFactory.hpp"

#include <cstring>

namespace {

/// The factory for name, or an empty reference; an Exception raised while it is made is dropped
/// and gives an empty reference too. Other exceptions pass.
XInterfaceRef factoryOrNothing(const rtl::OUString& name,
                               const XMultiServiceFactoryRef& serviceManager) {
    try {
        return XInterfaceRef(ServiceTable::makeFactory(name, serviceManager));
    } catch (const Exception&) {
        return {};
    }
}

/// Copies text, NUL included, to the start of field; the stamps are checked to fit at configure
/// time.
template <std::size_t N, std::size_t M>
void copyStamp(char (&field)[N], const char (&text)[M]) {
    static_assert(M <= N, "a version stamp is longer than its field");
    std::memcpy(field, text, M);
}

} // namespace

extern "C" {

QUELLON_COMPONENT_API XInterfaceIfc
exService_getFactory(const char16_t* implementationName, XMultiServiceFactoryIfc& serviceManager,
                     [[maybe_unused]] XRegistryKeyIfc& registryKey) {
    if (implementationName == nullptr) {
        return {};
    }
    const XMultiServiceFactoryRef manager = qex2smart(serviceManager);
    return smart2qex(factoryOrNothing(rtl::OUString(implementationName), manager));
}

QUELLON_COMPONENT_API void exService_getSmartFactory(const char* implementationName,
                                                     const XMultiServiceFactoryRef& serviceManager,
                                                     XInterfaceRef& factory) {
    if (implementationName == nullptr) {
        factory.clear();
        return;
    }
    try {
        factory = ServiceTable::makeFactory(rtl::OUString::createFromAscii(implementationName),
                                            serviceManager);
    } catch (const Exception&) {
        // A factory that could not be made leaves the caller's reference as it was.
    }
}

QUELLON_COMPONENT_API bool exService_writeRegEntry(XRegistryKeyIfc& key) {
    const XRegistryKeyRef target = qex2smart(key);
    if (!target.is()) {
        throw InvalidRegistryException();
    }
    ServiceTable::writeRegistration(target);
    return true;
}

QUELLON_COMPONENT_API VersionInfo* GetVersionInfo() {
    auto* info = new VersionInfo{};
    copyStamp(info->Version, quellon_stamp::version);
    copyStamp(info->Date, quellon_stamp::date);
    copyStamp(info->Time, quellon_stamp::time);
    info->Letter = quellon_stamp::letter;
    copyStamp(info->SecondVersion, quellon_stamp::secondVersion);
    return info;
}

} // extern "C"
