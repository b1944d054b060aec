// The application API on the documentation's profile: typed reads with defaults, why a read has
// no value, a write, a removal, presence, a callback, a listing and a save with an answer.
// Usage: settings_typed PROFILE
#include <quellon/settings/Settings.hpp>

#include <iostream>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: settings_typed PROFILE\n";
        return 2;
    }
    try {
        //! [open]
        quellon::Settings settings = quellon::Settings::open(argv[1]);
        //! [open]
        //! [get]
        const std::string name = settings.get("User/Name", "nobody");
        const int language = settings.get("User/Language", 1033);
        const bool maximized = settings.get("Window/Maximized", false); // missing: the default
        std::cout << name << ", language " << language << ", maximized " << std::boolalpha
                  << maximized << '\n';
        //! [get]
        //! [tryGet]
        const quellon::Lookup<int> number = settings.tryGet<int>("User/Name");
        if (number.failure() == quellon::LookupFailure::invalid) {
            std::cout << "User/Name is no number\n";
        }
        //! [tryGet]
        //! [onChange]
        const quellon::Subscription subscription =
            settings.onChange("Window", [](const quellon::Change& change) {
                std::cout << change.section << '/' << change.entry.value_or("") << " -> "
                          << change.newValue.value_or("(removed)") << '\n';
            });
        //! [onChange]
        //! [set]
        settings.set("Window/Width", 1280);
        settings.set("Window/Zoom", 1.25);
        settings.remove("Window/Zoom");
        std::cout << "has Window/Zoom: " << settings.contains("Window/Zoom") << '\n';
        //! [set]
        //! [entries]
        for (const quellon::Entry& entry : settings.entries("Window")) {
            std::cout << entry.name << '=' << entry.value << '\n';
        }
        //! [entries]
        //! [resolve]
        std::cout << "work in " << settings.get("Directories/Work-Path", std::filesystem::path())
                  << '\n';
        //! [resolve]
        //! [flush]
        if (const quellon::FlushResult saved = settings.flush(); !saved) {
            std::cerr << "settings_typed: " << saved.message() << '\n';
            return 1;
        }
        //! [flush]
    } catch (const quellon::Error& error) {
        std::cerr << "settings_typed: " << error.what() << '\n';
        return 1;
    }
    return 0;
}
