/// \file
/// ResMgr is the resource manager's language service: it names a language identifier with its
/// BCP 47 tag. It keeps no state and may be called from any thread that does not race a change
/// of the environment (a neutral identifier reads the system language).
#pragma once

#include "quellon/runtime/RuntimeApi.hpp"
#include "quellon/runtime/String.hpp"

#include <cstdint>

/// The resource manager's language service.
class QUELLON_RUNTIME_API ResMgr {
public:
    /// The tag naming languageId at the given rank of its fallback chain.
    ///
    /// An identifier whose primary language is neutral (0, the user default 0x0400, the system
    /// default 0x0800, ...) or that is 0x03FF (no language set) stands for the system's
    /// language: languageId is replaced by GetSystemLanguage() before it is named. Every other
    /// identifier stays as it is.
    ///
    /// Priority 0 gives the language itself ("de-AT" for 3079; "ar" for an Arabic sublanguage
    /// the table does not list); priority 1 its primary language alone ("de"); priority 2 and
    /// above the final fallback "en-US". An identifier whose primary language is unknown is
    /// named "en-US" at priority 0 and "en" at priority 1, the way English stands in for any
    /// language that has no name of its own.
    [[nodiscard]] static String GetLang(std::uint16_t& languageId, std::uint16_t priority = 0);
};
