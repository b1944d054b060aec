/// \file
/// usr::Reflection is the type record of an interface or value type: its name and, for interfaces,
/// its identifier. The runtime owns one record per type for the whole process; records are
/// compared by address and never change, so they need no lock.
#pragma once

#include "quellon/runtime/RuntimeApi.hpp"
#include "quellon/runtime/Uik.hpp"

namespace usr {

/// The type record of an interface or value type, compared by address.
class QUELLON_RUNTIME_API Reflection {
public:
    /// The record of the type name with identifier uik (0 for a value type).
    constexpr Reflection(const char* name, Uik uik)
        : name_(name)
        , uik_(uik) {}
    Reflection(const Reflection&) = delete;
    Reflection& operator=(const Reflection&) = delete;

    /// The type's name, for instance "XServiceInfo".
    [[nodiscard]] const char* getName() const { return name_; }
    /// The interface identifier; 0 for a type that is not an interface.
    [[nodiscard]] Uik getUik() const { return uik_; }

private:
    const char* name_;
    Uik uik_;
};

} // namespace usr

/// The record of the string type that sequences of names are made with.
[[nodiscard]] QUELLON_RUNTIME_API const usr::Reflection* OUString_getReflection();
