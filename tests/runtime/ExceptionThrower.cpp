// A test-only shared library, built with hidden visibility like the component: it throws the
// runtime's exceptions so that the tests can catch them on the other side of a library boundary.
#include "quellon/runtime/InvalidRegistryException.hpp"
#include "quellon/runtime/InvalidValueException.hpp"

extern "C" __attribute__((visibility("default"))) void quellonTestThrow(int kind) {
    const rtl::OUString message = rtl::OUString::createFromAscii("thrown in the library");
    if (kind == 0) {
        throw InvalidRegistryException(message, XInterfaceRef());
    }
    throw InvalidValueException(message, XInterfaceRef());
}
