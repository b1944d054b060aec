// RegistryKeyType: the kinds of registry keys; keys of this system are always plain keys.
#pragma once

enum class RegistryKeyType { KEY = 0, LINK = 1 };
