// Listens to changes of the profile named on the command line with two lambdas, one for an entry
// and one for the watched directories, then changes the work path and the zoom.
#include <quellon/settings/Settings.hpp>

#include <filesystem>
#include <iostream>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: example_listen PROFILE\n";
        return 2;
    }
    try {
        quellon::Settings settings = quellon::Settings::open(argv[1]);

        const quellon::Subscription entry =
            settings.onChange("Directories/Work-Path", [](const quellon::Change& change) {
                std::cout << change.section << '/' << change.entry.value_or("") << ": "
                          << change.oldValue.value_or("(new)") << " -> "
                          << change.newValue.value_or("(removed)") << '\n';
            });
        const quellon::Subscription directories = settings.onDirectoryChange([&settings] {
            const auto work = settings.get<std::filesystem::path>("Directories/Work-Path");
            std::cout << "work path is now " << work.value_or("(none)").string() << '\n';
        });

        settings.set("Directories/Work-Path", "$(user)/projects");
        settings.set("Window/Zoom", 1.5); // no subscription covers it
    } catch (const quellon::Error& error) {
        std::cerr << "example_listen: " << error.what() << '\n';
        return 1;
    }
    return 0;
}
