/*
 * Provides a configuration manager tied to the user's profile. create finds the profile's path and
 * opens it through the base class, since the open, close and destroy of this class do nothing and
 * so cannot switch or close the profile. A disposing event closes it, again through the base
 * class.
 */
#include "config/SpecialConfigManager.hpp"

#include "profile/OProfile.hpp"
#include "registry/ServiceNames.hpp"
#include "runtime/InvalidRegistryException.hpp"
#include "runtime/TextConversion.hpp"

namespace {

constexpr const char* ImplementationName =
    "com.dorvik.quellon.comp.extensions.SpecialConfigManager";
constexpr const char* ServiceName = "com.dorvik.quellon.config.SpecialConfigManager";

/// The path of the user's profile; raises InvalidRegistryException when the lookup finds none.
String userProfile() {
    char buffer[SpecialConfigManager::ProfilePathSize] = {};
    const bool found = vos::OProfile::getProfileName(buffer, SpecialConfigManager::ProfilePathSize,
                                                     SpecialConfigManager::ProfileBaseName,
                                                     SpecialConfigManager::ProfileLocation);
    // Terminates the buffer whatever the lookup wrote, because both the test below and the String
    // read it as a C string. An empty path counts as not found.
    buffer[SpecialConfigManager::ProfilePathSize - 1] = '\0';
    if (!found || buffer[0] == '\0') {
        throw InvalidRegistryException();
    }
    return String(buffer);
}

} // namespace

SpecialConfigManager::SpecialConfigManager(const XMultiServiceFactoryRef& serviceManager)
    : ConfigManager(serviceManager) {}

Reference<SpecialConfigManager>
SpecialConfigManager::create(const XMultiServiceFactoryRef& serviceManager) {
    Reference<SpecialConfigManager> manager(new SpecialConfigManager(serviceManager));
    // The qualified name bypasses virtual dispatch; a plain open call would reach the empty
    // override. An exception from the profile lookup or from the base open passes to the caller,
    // who then gets no manager.
    manager->ConfigManager::open(StringToOUString(userProfile()), false, false);
    return manager;
}

SpecialConfigManager::~SpecialConfigManager() = default;

void SpecialConfigManager::open(const rtl::OUString&, bool, bool) {}

void SpecialConfigManager::close() {}

void SpecialConfigManager::destroy() {}

void SpecialConfigManager::disposing(const EventObject& event) {
    ConfigManager::disposing(event);
    // Runs after the base class has handled the event, and is qualified because this class's own
    // close does nothing.
    ConfigManager::close();
}

rtl::OUString SpecialConfigManager::getImplementationName() {
    return getImplementationName_Static();
}

Sequence<rtl::OUString> SpecialConfigManager::getSupportedServiceNames() {
    return getSupportedServiceNames_Static();
}

rtl::OUString SpecialConfigManager::getImplementationName_Static() {
    return rtl::OUString::createFromAscii(ImplementationName);
}

Sequence<rtl::OUString> SpecialConfigManager::getSupportedServiceNames_Static() {
    return ServiceNames::single(ServiceName);
}
