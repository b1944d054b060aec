// InvalidRegistryException: a registry or registry key is used in a state that does not allow the
// operation. Type identity in the runtime library.
#pragma once

#include "runtime/Exception.hpp"

class QUELLON_RUNTIME_API InvalidRegistryException : public Exception {
public:
    using Exception::Exception;
    InvalidRegistryException(const InvalidRegistryException&) = default;
    InvalidRegistryException& operator=(const InvalidRegistryException&) = default;
    ~InvalidRegistryException() override;
};
