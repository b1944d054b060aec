// RegistryValueType: the kinds of value a registry key can carry.
#pragma once

enum class RegistryValueType {
    NOT_DEFINED = 0,
    LONG = 1,
    ASCII = 2,
    STRING = 3,
    BINARY = 4,
    LONGLIST = 5,
    ASCIILIST = 6,
    STRINGLIST = 7
};
