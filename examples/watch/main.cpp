// Waits for the changes that another program saves to the profile named on the command line, as
// an event loop does: poll() on the settings' descriptor beside the application's own (here its
// standard input), and dispatch() when the descriptor is readable, so that the callback runs on
// this thread. Here the other program is a second Settings object on a thread of its own, which
// saves two entries of section Window once; the loop ends when both have been printed, or after
// ten seconds without news.
#include <quellon/settings/Settings.hpp>

#include <iostream>
#include <poll.h>
#include <thread>
#include <unistd.h>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: example_watch PROFILE\n";
        return 2;
    }
    try {
        quellon::Settings settings = quellon::Settings::open(argv[1]);
        const std::thread::id self = std::this_thread::get_id();
        int seen = 0;
        const quellon::Subscription window =
            settings.onChange("Window", [&](const quellon::Change& change) {
                std::cout << change.section << '/' << change.entry.value_or("") << ": "
                          << change.oldValue.value_or("(new)") << " -> "
                          << change.newValue.value_or("(removed)")
                          << (std::this_thread::get_id() == self ? ", on the main thread\n"
                                                                 : ", elsewhere\n");
                ++seen;
            });
        settings.watch(quellon::Delivery::queued);

        std::thread other([file = settings.file()] {
            quellon::Settings writer = quellon::Settings::open(file);
            writer.set("Window/Zoom", 2.5);
            writer.set("Window/Maximized", true);
            static_cast<void>(writer.flush());
        });

        pollfd waits[2] = {{settings.pollDescriptor(), POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
        while (seen < 2 && poll(waits, 2, 10000) > 0) {
            if ((waits[1].revents & (POLLIN | POLLHUP)) != 0) {
                char byte = 0;
                if (read(STDIN_FILENO, &byte, 1) <= 0) {
                    waits[1].fd = -1; // end of input: no longer polled
                }
            }
            if ((waits[0].revents & POLLIN) != 0) {
                settings.dispatch();
            }
        }
        other.join();
    } catch (const quellon::Error& error) {
        std::cerr << "example_watch: " << error.what() << '\n';
        return 1;
    }
    return 0;
}
