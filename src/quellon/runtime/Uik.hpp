/// \file
/// Uik identifies an interface kind of the object model: one 32-bit value, compared for equality.
/// A plain value without state or locking.
#pragma once

#include <compare>
#include <cstdint>

/// An interface identifier: one 32-bit value, compared for equality and order.
struct Uik {
    /// The identifier's number; each interface has its own.
    std::uint32_t value;

    friend bool operator==(Uik, Uik) = default;
    friend auto operator<=>(Uik, Uik) = default;
};
