// An application's own profile above the system's defaults: reads that fall through to the
// defaults in $XDG_CONFIG_DIRS (saying which profile answered), a change that a lock of the
// administrator refuses, and a change of the user's own that, once removed, shows the default
// again. The user's profile, $XDG_CONFIG_HOME/layered/layered.ini, is made by the first change.
#include <quellon/settings/Settings.hpp>

#include <iostream>
#include <string>

namespace {

/// Prints the key's text and the profile it came from.
void show(const quellon::Settings& settings, const char* key) {
    const quellon::Lookup<std::string> found = settings.tryGet<std::string>(key);
    if (!found) {
        std::cout << key << " is not set\n";
        return;
    }
    std::cout << key << " = " << found.value() << " (from "
              << settings.layers()[found.layer()].filename().string()
              << (found.layer() == 0 ? ", the user's" : ", a default") << ")\n";
}

} // namespace

int main() {
    try {
        quellon::Settings settings = quellon::Settings::forApplication("layered");
        const int width = settings.get("Window/Width", 640);
        std::cout << "width " << width << '\n';
        show(settings, "Network/Proxy");

        try {
            settings.set("Network/Proxy", "none");
        } catch (const quellon::Error& error) {
            std::cout << "refused: " << error.what() << '\n';
        }

        settings.set("Window/Width", 1280);
        show(settings, "Window/Width");
        settings.remove("Window/Width");
        show(settings, "Window/Width");

        if (const quellon::FlushResult saved = settings.flush(); !saved) {
            std::cerr << "example_layered: " << saved.message() << '\n';
            return 1;
        }
    } catch (const quellon::Error& error) {
        std::cerr << "example_layered: " << error.what() << '\n';
        return 1;
    }
    return 0;
}
