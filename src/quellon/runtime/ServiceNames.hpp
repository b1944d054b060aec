/// \file
/// ServiceNames holds the two service-name helpers that every service-information answer shares:
/// making the one-name list of a class and looking a name up in such a list. Stateless.
#pragma once

#include "quellon/runtime/OUString.hpp"
#include "quellon/runtime/RuntimeApi.hpp"
#include "quellon/runtime/Sequence.hpp"

/// The service-name helpers of every service-information answer.
class QUELLON_RUNTIME_API ServiceNames {
public:
    ServiceNames() = delete;

    /// A new list that holds the one ASCII service name.
    [[nodiscard]] static Sequence<rtl::OUString> single(const char* serviceName);

    /// Whether names holds name exactly: same length, same code units, letter case included.
    [[nodiscard]] static bool contains(const Sequence<rtl::OUString>& names,
                                       const rtl::OUString& name);
};
