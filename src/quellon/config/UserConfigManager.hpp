// SpecialConfigManager is the configuration manager of the user's own profile: create() finds
// that profile (base name "vantle" of the product "Ambrelo 5.2", see
// vos::OProfile::getProfileName) and opens it for reading and writing, and it stays open until
// the service manager is disposed or the object ends. Clients own it by counted references; it
// adds no state, so ConfigManager's lock guards it. The file is named after what the class is for,
// the user's own configuration manager.
#pragma once

#include "quellon/config/ConfigManager.hpp"
#include "quellon/runtime/ComponentNames.hpp"
#include "quellon/runtime/ImplementsService.hpp"
#include "quellon/runtime/OUString.hpp"
#include "quellon/runtime/Sequence.hpp"

#include <cstdint>

class SpecialConfigManager : public usr::ImplementsService<SpecialConfigManager, ConfigManager> {
public:
    /// The service information. It names no class description: the class shows
    /// ConfigManager's, and lists only its own service name, not ConfigManager's.
    struct ServiceTraits {
        static constexpr const char* implementationName =
            ComponentNames::specialConfigManagerImplementation;
        static constexpr const char* serviceName = ComponentNames::specialConfigManagerService;
    };

    /// Size of the buffer that receives the profile's path.
    static constexpr std::uint32_t ProfilePathSize = 1024;
    /// Base name of the user's profile.
    static constexpr const char* ProfileBaseName = "vantle";
    /// The product whose profile it is, in the location notation of the profile-name lookup.
    static constexpr const char* ProfileLocation = "?#\"Ambrelo 5.2\"";

    /// A new manager with the user's profile open for reading and writing; the profile must
    /// exist. Raises InvalidRegistryException when the lookup finds no profile (nothing is opened
    /// then) or the profile cannot be opened; the new object has then ended again and left no
    /// registration at serviceManager. The profile is opened once the object is held by a
    /// reference, since opening makes and drops references to it.
    [[nodiscard]] static Reference<SpecialConfigManager>
    create(const XMultiServiceFactoryRef& serviceManager);

    /// No effect: the profile found at construction stays open.
    void open(const rtl::OUString& url, bool readOnly, bool create) override;
    /// No effect.
    void close() override;
    /// No effect: the profile is neither closed nor deleted.
    void destroy() override;
    /// ConfigManager's disposing, then closes the profile.
    void disposing(const EventObject& event) override;

protected:
    ~SpecialConfigManager() override;

private:
    template <class T, class... Arguments>
    friend Reference<T> usr::makeReference(Arguments&&... arguments);

    /// A closed manager, registered at serviceManager like a ConfigManager.
    explicit SpecialConfigManager(const XMultiServiceFactoryRef& serviceManager);
};
