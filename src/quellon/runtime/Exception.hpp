/// \file
/// Exception is the base of every error of the object model: a message and the object it concerns
/// (either may be empty). Its type identity lives in the runtime library, so an exception thrown in
/// one shared library is caught in another.
#pragma once

#include "quellon/runtime/OUString.hpp"
#include "quellon/runtime/Reference.hpp"
#include "quellon/runtime/RuntimeApi.hpp"

#include <utility>

/// The base of every error of the object model, thrown by value and caught by reference. The
/// component raises its exceptions with an empty Message and an empty Context.
class QUELLON_RUNTIME_API Exception {
public:
    /// An exception with an empty message and no context, as the component raises them.
    Exception() = default;
    /// An exception with a message and the object it concerns.
    Exception(rtl::OUString message, XInterfaceRef context)
        : Message(std::move(message))
        , Context(std::move(context)) {}
    /// Copies message and context.
    Exception(const Exception&) = default;
    /// Copies message and context.
    Exception& operator=(const Exception&) = default;
    virtual ~Exception();

    /// What went wrong, for people; may be empty.
    rtl::OUString Message;
    /// The object the error concerns; may be empty.
    XInterfaceRef Context;
};
