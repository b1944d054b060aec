// qconfig: reads and edits profiles through the Quellon component library, which it loads at run
// time the way an application's runtime does.
#include "tools/qconfig/Application.hpp"

#include <iostream>

int main(int argc, char** argv) {
    qconfig::Application application(std::cin, std::cout, std::cerr);
    return application.run(argc, argv);
}
