// qconfig: reads and edits profiles through the Quellon component library, which it loads at run
// time the way an application's runtime does.
#include "tools/qconfig/Application.hpp"
#include "tools/qconfig/DescriptorOutput.hpp"

#include <csignal>
#include <ios>
#include <ostream>
#include <unistd.h>

int main(int argc, char** argv) {
    // A reader of the output that goes away is a failed write (EPIPE), which qconfig handles
    // after the changes are flushed, not the end of the process before it flushed.
    std::signal(SIGPIPE, SIG_IGN);
    qconfig::DescriptorOutput output(STDOUT_FILENO);
    std::ostream out(&output);
    // Standard error through a buffer of its own, flushed after every write as std::cerr is,
    // so that no translation unit needs <iostream> and its initialiser of the standard streams.
    qconfig::DescriptorOutput errors(STDERR_FILENO);
    std::ostream err(&errors);
    err << std::unitbuf;
    qconfig::Application application(STDIN_FILENO, out, err);
    return application.run(argc, argv);
}
