/*
 * Opens a profile through a manager made by the component's factory and gathers the interfaces of
 * that one object in a layer. Both open functions create the manager first, turn a refused profile
 * into an Error with its cause, and leave the constructor to check that everything needed is
 * there. Reads then go straight to the manager by section and entry name.
 */
#include "quellon/settings/ProfileLayer.hpp"

#include "quellon/settings/FailureCause.hpp"

#include "quellon/runtime/ComponentNames.hpp"
#include "quellon/runtime/InvalidRegistryException.hpp"
#include "quellon/runtime/TextConversion.hpp"
#include "quellon/runtime/XSingleServiceFactory.hpp"

#include <cerrno>

namespace quellon {

namespace {

/// A new instance of the implementation from the component's factory; raises Error when the
/// component has none. What the factory raises passes.
XInterfaceRef createManager(const ComponentLibrary& library, const char* implementation) {
    XInterfaceRef made;
    // made stays null when the library has no such factory; the query below then yields an empty
    // reference, which is() catches.
    library.getSmartFactory(implementation, XMultiServiceFactoryRef(), made);
    const XSingleServiceFactoryRef factory(made, USR_QUERY);
    if (!factory.is()) {
        throw Error(library.path() + " offers no " + implementation, ENOTSUP, library.path());
    }
    return factory->createInstance();
}

} // namespace

std::unique_ptr<ProfileLayer>
ProfileLayer::open(const std::shared_ptr<const ComponentLibrary>& library,
                   const std::filesystem::path& file, bool readOnly, bool create) {
    const XInterfaceRef manager =
        createManager(*library, ComponentNames::configManagerImplementation);
    const XSimpleRegistryRef registry(manager, USR_QUERY);
    if (!registry.is()) {
        throw Error(library->path() + " gave no registry", ENOTSUP, library->path());
    }
    const std::string path = file.string();
    try {
        // The flags go in as readOnly, create, but openFailure below takes create, readOnly;
        // swapped bools would compile without complaint.
        registry->open(Utf8ToOUString(path), readOnly, create);
    } catch (const InvalidRegistryException&) {
        // The failure is asked of the same manager that refused the file, so the manager must
        // outlive the failed open.
        const XCheckedFlushRef checked(manager, USR_QUERY);
        throw FailureCause::openFailure(path, create, readOnly,
                                        checked.is() ? checked->lastFailure() : SaveResult{});
    }
    return std::make_unique<ProfileLayer>(*library, manager);
}

std::unique_ptr<ProfileLayer>
ProfileLayer::openUser(const std::shared_ptr<const ComponentLibrary>& library) {
    XInterfaceRef manager;
    try {
        // The profile is opened while the instance is being made, so on failure there is no
        // manager to ask for lastFailure and the cause is worked out separately.
        manager = createManager(*library, ComponentNames::specialConfigManagerImplementation);
    } catch (const InvalidRegistryException&) {
        throw FailureCause::userProfileFailure();
    }
    return std::make_unique<ProfileLayer>(*library, manager);
}

// Members are initialized in the order of their declaration, and file and readOnly read registry,
// so registry must stay declared before them. Their is() guards let a manager without a registry
// reach the check in the body, which throws Error, instead of being called through an empty
// reference.
ProfileLayer::ProfileLayer(const ComponentLibrary& library, const XInterfaceRef& instance)
    : manager(instance)
    , registry(instance, USR_QUERY)
    , config(instance, USR_QUERY)
    , checked(instance, USR_QUERY)
    , entries(instance, USR_QUERY)
    , file(registry.is() ? OUStringToUtf8(registry->getURL()) : std::string())
    , readOnly(registry.is() && registry->isReadOnly()) {
    if (!registry.is() || !registry->isValid() || !config.is() || !checked.is() || !entries.is()) {
        throw Error(library.path() + " gave no open configuration manager with a checked flush",
                    ENOTSUP, library.path());
    }
}

std::optional<std::string> ProfileLayer::text(std::string_view section,
                                              std::string_view entry) const {
    String text;
    // The return value alone tells a missing entry, so an entry whose text is empty gives an empty
    // string, not nullopt.
    if (!entries->readText(section, entry, text)) {
        return std::nullopt;
    }
    return std::move(text).str();
}

bool ProfileLayer::has(std::string_view section, std::string_view entry) const {
    // The text is read only because readText requires somewhere to put it.
    String ignored;
    return entries->readText(section, entry, ignored);
}

} // namespace quellon
