/// \file
/// RuntimeException: an operation failed for a reason outside its own contract. Type identity in
/// the runtime library.
#pragma once

#include "quellon/runtime/Exception.hpp"

/// Not raised by the component; hosts and their objects may use it.
class QUELLON_RUNTIME_API RuntimeException : public Exception {
public:
    /// The constructors of Exception.
    using Exception::Exception;
    /// Copies message and context.
    RuntimeException(const RuntimeException&) = default;
    /// Copies message and context.
    RuntimeException& operator=(const RuntimeException&) = default;
    ~RuntimeException() override;
};
