// The handler that a call of a pure virtual function reaches (an object used while it is being
// made or destroyed), defined in each object that has vtables of abstract classes and hidden
// there. Its vtable slots then point into the same object and are relative relocations, which the
// loader applies in bulk, where the C++ library's handler is a symbol looked up once per slot at
// every start (over a hundred slots in the component). It does what that handler does: a line on
// standard error, then std::terminate.
#include <exception>
#include <unistd.h>

extern "C" __attribute__((visibility("hidden"))) void __cxa_pure_virtual() {
    static constexpr char message[] = "pure virtual method called\n";
    [[maybe_unused]] const auto written = write(STDERR_FILENO, message, sizeof message - 1);
    std::terminate();
}
