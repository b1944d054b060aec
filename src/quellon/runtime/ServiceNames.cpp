/*
 * Builds one-name service lists and looks names up by a linear scan from the front, so an empty
 * list answers false for every name.
 */
#include "quellon/runtime/ServiceNames.hpp"

Sequence<rtl::OUString> ServiceNames::single(const char* serviceName) {
    Sequence<rtl::OUString> names(OUString_getReflection(), 1);
    names[0] = rtl::OUString::createFromAscii(serviceName);
    return names;
}

bool ServiceNames::contains(const Sequence<rtl::OUString>& names, const rtl::OUString& name) {
    for (std::size_t i = 0; i < names.getLen(); ++i) {
        if (names[i] == name) {
            return true;
        }
    }
    return false;
}
