/// \file
/// SystemLanguage finds the user's language from the POSIX locale environment and answers it as
/// a language identifier (see LanguageTable). It keeps no state; it reads the environment, so it
/// must not run while another thread changes the environment.
#pragma once

#include "quellon/runtime/RuntimeApi.hpp"
#include "quellon/runtime/String.hpp"

#include <cstdint>
#include <string_view>

/// The user's language from the POSIX locale environment.
class QUELLON_RUNTIME_API SystemLanguage {
public:
    /// The fallback argument that asks for DefaultIdentifier.
    static constexpr std::uint16_t UseDefault = 0xFFFF;
    /// US English, the language of the C and POSIX locales.
    static constexpr std::uint16_t DefaultIdentifier = 1033;

    /// The locale that names the language of messages: the first of LC_ALL, LC_MESSAGES and
    /// LANG that is set and not empty; the empty text when none is.
    [[nodiscard]] static String localeName();

    /// The identifier of a locale name `language[_territory][.codeset][@modifier]` (a "-" may
    /// stand for the "_"): "de_DE.UTF-8" gives 1031, "de" and "de_XX" give German's main
    /// identifier 1031, "pt_BR" gives 1046. The empty name, "C", "POSIX" (with any codeset or
    /// modifier) and languages the table does not know give fallback, where UseDefault stands
    /// for DefaultIdentifier.
    [[nodiscard]] static std::uint16_t identifierOf(std::string_view locale,
                                                    std::uint16_t fallback = UseDefault);
};

/// The system's language: SystemLanguage::identifierOf(SystemLanguage::localeName(), fallback).
[[nodiscard]] QUELLON_RUNTIME_API std::uint16_t
GetSystemLanguage(std::uint16_t fallback = SystemLanguage::UseDefault);
