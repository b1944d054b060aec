// Registers a property change listener and a modify listener at a configuration manager
// (XConfigManager, XModifyBroadcaster), changes, creates and removes entries, and prints the
// events received. Usage: listen_for_changes PROFILE (the profile is changed and saved)
#include "docs/examples/ComponentLoader.hpp"
#include <quellon/runtime/Implements.hpp>
#include <quellon/runtime/OWeakObject.hpp>
#include <quellon/runtime/TextConversion.hpp>
#include <quellon/runtime/XConfigManager.hpp>
#include <quellon/runtime/XModifyBroadcaster.hpp>
#include <quellon/runtime/XModifyListener.hpp>
#include <quellon/runtime/XPropertyChangeListener.hpp>
#include <quellon/runtime/XRegistryKey.hpp>
#include <quellon/runtime/XSimpleRegistry.hpp>

#include <iostream>

namespace {

std::string text(const UsrAny& value) {
    return value.isVoid() ? "(void)" : '"' + OUStringToString(value.getString()).str() + '"';
}

//! [listener]
/// Prints every event it receives. One object serves as both kinds of listener.
class PrintingListener
    : public usr::Implements<usr::OWeakObject, XPropertyChangeListener, XModifyListener> {
public:
    void propertyChange(const PropertyChangeEvent& event) override {
        std::cout << "change " << OUStringToString(event.PropertyName).str() << ": "
                  << text(event.OldValue) << " -> " << text(event.NewValue) << '\n';
    }
    void modified(const EventObject&) override { std::cout << "modified\n"; }
    void disposing(const EventObject&) override { std::cout << "disposing\n"; }
};
//! [listener]

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: listen_for_changes PROFILE\n";
        return 2;
    }
    ComponentLoader component(QUELLON_COMPONENT);
    const XInterfaceRef manager =
        component.create("com.dorvik.quellon.comp.extensions.ConfigManager");
    if (!manager.is()) {
        std::cerr << component.error() << '\n';
        return 1;
    }
    //! [listen]
    const XSimpleRegistryRef registry(manager, USR_QUERY);
    const XConfigManagerRef config(manager, USR_QUERY);
    const XModifyBroadcasterRef broadcaster(manager, USR_QUERY);
    registry->open(StringToOUString(argv[1]), false, false);

    const auto listener = usr::makeReference<PrintingListener>();
    // Under a section name: every entry of the section, the event naming the section only.
    // Under section/entry: that entry, the event naming both. Names match in any letter case.
    config->addPropertyChangeListener(u"directories", listener);
    config->addPropertyChangeListener(u"Directories/Work-Path", listener);
    // Without a name: after each change of a watched directory entry.
    broadcaster->addModifyListener(listener);

    const XRegistryKeyRef root = registry->getRootKey();
    root->openKey(u"Directories/Work-Path")->setStringValue(u"$(user)/projects");
    static_cast<void>(root->createKey(u"Directories/Temp/$(user)/tmp"));
    root->deleteKey(u"Directories/Temp");
    root->openKey(u"User/Name")->setStringValue(u"Grace Hopper"); // no listener for User

    config->removePropertyChangeListener(u"directories", listener);
    config->removePropertyChangeListener(u"Directories/Work-Path", listener);
    broadcaster->removeModifyListener(listener);
    config->flush();
    //! [listen]
    return 0;
}
