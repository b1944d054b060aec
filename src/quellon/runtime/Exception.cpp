#include "quellon/runtime/Exception.hpp"

#include "quellon/runtime/InvalidRegistryException.hpp"
#include "quellon/runtime/InvalidValueException.hpp"
#include "quellon/runtime/RuntimeException.hpp"

// The destructors are the key functions: they place each class's type identity in the runtime.
Exception::~Exception() = default;
InvalidRegistryException::~InvalidRegistryException() = default;
InvalidValueException::~InvalidValueException() = default;
RuntimeException::~RuntimeException() = default;
