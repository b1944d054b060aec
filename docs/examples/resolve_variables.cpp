// Resolves $(name) variables with a configuration manager (XConfigManager): the directories, the
// language, a directory entry of the profile, and a name that is not a variable.
// Usage: resolve_variables PROFILE
#include "docs/examples/ComponentLoader.hpp"
#include <quellon/runtime/TextConversion.hpp>
#include <quellon/runtime/XConfigManager.hpp>
#include <quellon/runtime/XRegistryKey.hpp>
#include <quellon/runtime/XSimpleRegistry.hpp>

#include <iostream>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: resolve_variables PROFILE\n";
        return 2;
    }
    ComponentLoader component(QUELLON_COMPONENT);
    const XInterfaceRef manager =
        component.create("com.dorvik.quellon.comp.extensions.ConfigManager");
    if (!manager.is()) {
        std::cerr << component.error() << '\n';
        return 1;
    }
    //! [resolve]
    const XSimpleRegistryRef registry(manager, USR_QUERY);
    const XConfigManagerRef config(manager, USR_QUERY);

    // Without an open profile every text comes back unchanged.
    std::cout << "closed: " << OUStringToString(config->substituteVariables(u"$(user)")).str()
              << '\n';

    registry->open(StringToOUString(argv[1]), true, false);
    for (const char16_t* text : {u"$(user)/notes.txt", u"$(langid) $(lang) $(vlang)",
                                 u"$(workdirurl)", u"$(nosuch) stays"}) {
        std::cout << OUStringToString(text).str() << " = "
                  << OUStringToString(config->substituteVariables(text)).str() << '\n';
    }

    // An entry's value is stored as written; its variables are resolved on request.
    const XRegistryKeyRef entry = registry->getRootKey()->openKey(u"Directories/Bookmark-Dir");
    const rtl::OUString stored = entry->getStringValue();
    std::cout << "Bookmark-Dir " << OUStringToString(stored).str() << " = "
              << OUStringToString(config->substituteVariables(stored)).str() << '\n';
    //! [resolve]
    return 0;
}
