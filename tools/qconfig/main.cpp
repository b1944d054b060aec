// qconfig: reads and edits profiles through the Quellon component library, which it loads at run
// time the way an application's runtime does.
#include "tools/qconfig/Application.hpp"

#include <csignal>
#include <iostream>
#include <unistd.h>

int main(int argc, char** argv) {
    // A reader of the output that goes away is a failed write (status 3, after the changes are
    // flushed), not the end of the process before it flushed.
    std::signal(SIGPIPE, SIG_IGN);
    qconfig::Application application(STDIN_FILENO, std::cout, std::cerr);
    return application.run(argc, argv);
}
