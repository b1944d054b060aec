// Exception is the base of every error of the object model: a message and the object it concerns
// (either may be empty). Its type identity lives in the runtime library, so an exception thrown in
// one shared library is caught in another.
#pragma once

#include "runtime/OUString.hpp"
#include "runtime/Reference.hpp"
#include "runtime/RuntimeApi.hpp"

#include <utility>

class QUELLON_RUNTIME_API Exception {
public:
    Exception() = default;
    Exception(rtl::OUString message, XInterfaceRef context)
        : Message(std::move(message))
        , Context(std::move(context)) {}
    Exception(const Exception&) = default;
    Exception& operator=(const Exception&) = default;
    virtual ~Exception();

    rtl::OUString Message;
    XInterfaceRef Context;
};
