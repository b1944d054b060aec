#include "runtime/Exception.hpp"

#include "runtime/InvalidRegistryException.hpp"
#include "runtime/InvalidValueException.hpp"
#include "runtime/RuntimeException.hpp"

// The destructors are the key functions: they place each class's type identity in the runtime.
Exception::~Exception() = default;
InvalidRegistryException::~InvalidRegistryException() = default;
InvalidValueException::~InvalidValueException() = default;
RuntimeException::~RuntimeException() = default;
