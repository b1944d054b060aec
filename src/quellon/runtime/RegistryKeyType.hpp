/// \file
/// RegistryKeyType: the kinds of registry keys; keys of this system are always plain keys.
#pragma once

/// The kind of a key, as XRegistryKey::getKeyType answers it: always KEY here.
enum class RegistryKeyType { KEY = 0, LINK = 1 };
