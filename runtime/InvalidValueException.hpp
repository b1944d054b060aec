// InvalidValueException: a registry value is read as a kind that it is not. Type identity in the
// runtime library.
#pragma once

#include "runtime/Exception.hpp"

class QUELLON_RUNTIME_API InvalidValueException : public Exception {
public:
    using Exception::Exception;
    InvalidValueException(const InvalidValueException&) = default;
    InvalidValueException& operator=(const InvalidValueException&) = default;
    ~InvalidValueException() override;
};
