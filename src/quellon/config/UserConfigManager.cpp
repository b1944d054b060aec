/*
 * Looks up the user's profile and opens it through the base class, on an object whose own open,
 * close and destroy are empty. Code here that really has to open or close must therefore name
 * ConfigManager explicitly, since an unqualified call would silently do nothing.
 */
#include "quellon/config/UserConfigManager.hpp"

#include "quellon/profile/OProfile.hpp"
#include "quellon/runtime/InvalidRegistryException.hpp"
#include "quellon/runtime/TextConversion.hpp"

namespace {

/// The path of the user's profile; raises InvalidRegistryException when the lookup finds none.
String userProfile() {
    char buffer[SpecialConfigManager::ProfilePathSize] = {};
    const bool found = vos::OProfile::getProfileName(buffer, SpecialConfigManager::ProfilePathSize,
                                                     SpecialConfigManager::ProfileBaseName,
                                                     SpecialConfigManager::ProfileLocation);
    // The forced terminator keeps String(buffer) inside the array whatever the lookup wrote.
    buffer[SpecialConfigManager::ProfilePathSize - 1] = '\0';
    if (!found || buffer[0] == '\0') {
        throw InvalidRegistryException();
    }
    return String(buffer);
}

} // namespace

SpecialConfigManager::SpecialConfigManager(const XMultiServiceFactoryRef& serviceManager)
    : ImplementsService(serviceManager) {}

Reference<SpecialConfigManager>
SpecialConfigManager::create(const XMultiServiceFactoryRef& serviceManager) {
    const Reference<SpecialConfigManager> manager =
        usr::makeReference<SpecialConfigManager>(serviceManager);
    // userProfile() runs before the open, so when it throws, the local reference releases a
    // manager that never opened anything.
    manager->ConfigManager::open(StringToOUString(userProfile()), false, false);
    return manager;
}

SpecialConfigManager::~SpecialConfigManager() = default;

void SpecialConfigManager::open(const rtl::OUString&, bool, bool) {}

void SpecialConfigManager::close() {}

void SpecialConfigManager::destroy() {}

void SpecialConfigManager::disposing(const EventObject& event) {
    ConfigManager::disposing(event);
    // The qualified call gets past the empty close() above.
    ConfigManager::close();
}
