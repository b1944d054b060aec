/// \file
/// RegistryValueType: the kinds of value a registry key can carry.
#pragma once

/// The kind of a key's value, as XRegistryKey::getValueType answers it: STRING for an existing
/// entry, NOT_DEFINED otherwise; the other kinds are never reported.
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
