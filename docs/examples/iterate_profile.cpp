// Prints every section and entry of a profile through the registry keys (XRegistryKey), then
// shows what a missing key and a value of the wrong kind answer. Usage: iterate_profile PROFILE
#include "docs/examples/ComponentLoader.hpp"
#include <quellon/runtime/InvalidValueException.hpp>
#include <quellon/runtime/TextConversion.hpp>
#include <quellon/runtime/XRegistryKey.hpp>
#include <quellon/runtime/XSimpleRegistry.hpp>

#include <iostream>

namespace {

std::string text(const rtl::OUString& value) {
    return OUStringToString(value).str();
}

//! [iterate]
/// Prints the sections as [Section] and their entries as entry=value, in the file's order.
void printProfile(const XRegistryKeyRef& root) {
    for (const XRegistryKeyRef& section : root->openKeys()) {
        std::cout << '[' << text(section->getKeyName()) << "]\n";
        for (const XRegistryKeyRef& entry : section->openKeys()) {
            std::cout << text(entry->getKeyName()) << '=' << text(entry->getStringValue()) << '\n';
        }
    }
}
//! [iterate]

//! [lookup]
/// Looks keys up by path and shows the answers that mean "not there" or "not this kind".
void lookUp(const XRegistryKeyRef& root) {
    const XRegistryKeyRef name = root->openKey(u"user/name"); // names match in any letter case
    std::cout << "user/name: " << text(name->getStringValue()) << '\n';
    std::cout << "resolved: " << text(root->getResolvedName(u"user/name")) << '\n';

    const XRegistryKeyRef missing = root->openKey(u"User/Nickname");
    std::cout << "User/Nickname: " << (missing.is() ? "found" : "empty reference") << '\n';

    const XRegistryKeyRef section = root->openKey(u"User");
    try {
        static_cast<void>(section->getStringValue());
    } catch (const InvalidValueException&) {
        std::cout << "a section has no value: InvalidValueException\n";
    }
}
//! [lookup]

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: iterate_profile PROFILE\n";
        return 2;
    }
    ComponentLoader component(QUELLON_COMPONENT);
    const XSimpleRegistryRef registry(
        component.create("com.dorvik.quellon.comp.extensions.INIManager"), USR_QUERY);
    if (!registry.is()) {
        std::cerr << component.error() << '\n';
        return 1;
    }
    registry->open(StringToOUString(argv[1]), true, false);
    const XRegistryKeyRef root = registry->getRootKey();
    printProfile(root);
    lookUp(root);
    return 0;
}
