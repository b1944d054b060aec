#include "component/runtime/Exception.hpp"

#include "component/runtime/InvalidRegistryException.hpp"
#include "component/runtime/InvalidValueException.hpp"
#include "component/runtime/RuntimeException.hpp"

// The destructors are the key functions: they place each class's type identity in the runtime.
Exception::~Exception() = default;
InvalidRegistryException::~InvalidRegistryException() = default;
InvalidValueException::~InvalidValueException() = default;
RuntimeException::~RuntimeException() = default;
