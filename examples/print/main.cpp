// Prints every section and entry of the profile named on the command line, read-only, as
// "[Section]" lines followed by "Entry=Value" lines; comments and blank lines are not shown.
#include <quellon/settings/Settings.hpp>

#include <iostream>
#include <string>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: example_print PROFILE\n";
        return 2;
    }
    try {
        const quellon::Settings settings =
            quellon::Settings::open(argv[1], quellon::Options().readOnly(true));
        for (const std::string& section : settings.sections()) {
            std::cout << '[' << section << "]\n";
            for (const quellon::Entry& entry : settings.entries(section)) {
                std::cout << entry.name << '=' << entry.value << '\n';
            }
        }
    } catch (const quellon::Error& error) {
        std::cerr << "example_print: " << error.what() << '\n';
        return 1;
    }
    return 0;
}
