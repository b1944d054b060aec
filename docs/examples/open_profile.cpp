// Opens a profile through the simple registry (XSimpleRegistry), prints the registry's state, and
// shows what a failed open and a closed registry answer. Usage: open_profile PROFILE
#include "docs/examples/ComponentLoader.hpp"
#include <quellon/runtime/InvalidRegistryException.hpp>
#include <quellon/runtime/TextConversion.hpp>
#include <quellon/runtime/XRegistryKey.hpp>
#include <quellon/runtime/XSimpleRegistry.hpp>

#include <iostream>

namespace {

const char* yesNo(bool answer) {
    return answer ? "yes" : "no";
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: open_profile PROFILE\n";
        return 2;
    }
    ComponentLoader component(QUELLON_COMPONENT);
    //! [open]
    const XSimpleRegistryRef registry(
        component.create("com.dorvik.quellon.comp.extensions.INIManager"), USR_QUERY);
    if (!registry.is()) {
        std::cerr << component.error() << '\n';
        return 1;
    }
    // Read-only, and the file must exist: a missing file raises InvalidRegistryException.
    registry->open(StringToOUString(argv[1]), true, false);
    std::cout << "valid: " << yesNo(registry->isValid())
              << ", read-only: " << yesNo(registry->isReadOnly()) << '\n';
    std::cout << "file: " << OUStringToString(registry->getURL()).str() << '\n';
    //! [open]

    //! [failure]
    try {
        registry->open(StringToOUString(String(argv[1]) + ".missing"), true, false);
    } catch (const InvalidRegistryException&) {
        // The profile that was open has been closed before the failure.
        std::cout << "missing file: InvalidRegistryException, valid: " << yesNo(registry->isValid())
                  << '\n';
    }
    const XRegistryKeyRef root = registry->getRootKey();
    std::cout << "root key while closed: " << (root.is() ? "a key" : "empty reference") << '\n';
    //! [failure]
    return 0;
}
