/// \file
/// InvalidRegistryException: a registry or registry key is used in a state that does not allow the
/// operation. Type identity in the runtime library.
#pragma once

#include "quellon/runtime/Exception.hpp"

/// Raised by XSimpleRegistry::open and destroy, and by every XRegistryKey operation on a key that
/// is not valid (after closeKey).
class QUELLON_RUNTIME_API InvalidRegistryException : public Exception {
public:
    /// The constructors of Exception.
    using Exception::Exception;
    /// Copies message and context.
    InvalidRegistryException(const InvalidRegistryException&) = default;
    /// Copies message and context.
    InvalidRegistryException& operator=(const InvalidRegistryException&) = default;
    ~InvalidRegistryException() override;
};
