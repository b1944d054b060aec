// RuntimeException: an operation failed for a reason outside its own contract. Type identity in the
// runtime library.
#pragma once

#include "runtime/Exception.hpp"

class QUELLON_RUNTIME_API RuntimeException : public Exception {
public:
    using Exception::Exception;
    RuntimeException(const RuntimeException&) = default;
    RuntimeException& operator=(const RuntimeException&) = default;
    ~RuntimeException() override;
};
