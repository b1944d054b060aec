/// \file
/// UsrAny is the untyped value of events: it holds nothing (void) or a string. A plain value type
/// without locking.
#pragma once

#include "quellon/runtime/OUString.hpp"

#include <optional>

/// The value of an event: void (nothing) or a string. A plain value.
class UsrAny {
public:
    /// A void value.
    UsrAny() = default;

    /// Makes the value void.
    void setVoid() { value_.reset(); }
    /// Makes the value the string text.
    void setString(const rtl::OUString& text) { value_ = text; }

    /// True when the value holds nothing.
    [[nodiscard]] bool isVoid() const { return !value_.has_value(); }
    /// True when the value holds a string (possibly the empty one).
    [[nodiscard]] bool hasString() const { return value_.has_value(); }
    /// The string held, or the empty string when the value is void.
    [[nodiscard]] rtl::OUString getString() const { return value_.value_or(rtl::OUString()); }

    friend bool operator==(const UsrAny& a, const UsrAny& b) { return a.value_ == b.value_; }

private:
    std::optional<rtl::OUString> value_;
};
