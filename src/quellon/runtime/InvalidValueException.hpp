/// \file
/// InvalidValueException: a registry value is read as a kind that it is not. Type identity in the
/// runtime library.
#pragma once

#include "quellon/runtime/Exception.hpp"

/// Raised by the typed getters of XRegistryKey when a key holds no value of that kind, and by
/// XRegistryKey::setStringValue when the file cannot hold the value.
class QUELLON_RUNTIME_API InvalidValueException : public Exception {
public:
    /// The constructors of Exception.
    using Exception::Exception;
    /// Copies message and context.
    InvalidValueException(const InvalidValueException&) = default;
    /// Copies message and context.
    InvalidValueException& operator=(const InvalidValueException&) = default;
    ~InvalidValueException() override;
};
