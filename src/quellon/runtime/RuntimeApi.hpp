/// \file
/// QUELLON_RUNTIME_API marks what the runtime library exports. The runtime is built with hidden
/// visibility, so only marked classes and functions are seen by the host and the component; both
/// share the one copy of the runtime's types, type identities and singletons.
#pragma once

/// Marks a class or function that the runtime library exports.
#define QUELLON_RUNTIME_API __attribute__((visibility("default")))
