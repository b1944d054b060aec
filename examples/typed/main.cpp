// Reads typed values with defaults from the profile named on the command line (made when it is
// missing), changes one of them and saves it, saying why when the save fails.
#include <quellon/settings/Settings.hpp>

#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: example_typed PROFILE\n";
        return 2;
    }
    try {
        quellon::Settings settings =
            quellon::Settings::open(argv[1], quellon::Options().create(true));

        const std::string name = settings.get("User/Name", "nobody");
        const int language = settings.get("User/Language", 1033);
        const bool maximized = settings.get("Window/Maximized", false);
        const double zoom = settings.get("Window/Zoom", 1.0);
        const auto recent = settings.get("Recent/Files", std::vector<std::string>{});
        const auto work = settings.get("Directories/Work-Path", std::filesystem::path("/tmp"));
        std::cout << name << ", language " << language << ", maximized " << std::boolalpha
                  << maximized << ", zoom " << zoom << ", " << recent.size() << " recent files\n"
                  << "work in " << work.string() << '\n';

        settings.set("Window/Zoom", zoom * 1.25);
        const quellon::FlushResult saved = settings.flush();
        if (!saved) {
            std::cerr << "example_typed: " << saved.message() << '\n';
            return 1;
        }
    } catch (const quellon::Error& error) {
        std::cerr << "example_typed: " << error.what() << '\n';
        return 1;
    }
    return 0;
}
