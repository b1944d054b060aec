// quellon::Lookup<T> is the answer of Settings::tryGet: the value of type T and the layer that
// answered, or why there is none. A plain value without locking.
#pragma once

#include "quellon/settings/LookupFailure.hpp"

#include <cstddef>
#include <optional>
#include <utility>

namespace quellon {

/// A value of type T, or the reason there is none.
template <class T>
class Lookup {
public:
    /// A lookup that found value in the user's profile.
    Lookup(T value)
        : value_(std::move(value)) {}
    /// A lookup that found value in the layer numbered layer (see layer()).
    Lookup(T value, std::size_t layer)
        : value_(std::move(value))
        , layer_(layer) {}
    /// A lookup that found no value, for the reason failure (not LookupFailure::none).
    Lookup(LookupFailure failure)
        : failure_(failure) {}
    /// A lookup whose text in the layer numbered layer is no value, for the reason failure.
    Lookup(LookupFailure failure, std::size_t layer)
        : failure_(failure)
        , layer_(layer) {}

    /// True when there is a value.
    [[nodiscard]] bool has_value() const { return value_.has_value(); }
    /// has_value().
    explicit operator bool() const { return value_.has_value(); }
    /// The value; throws std::bad_optional_access when there is none.
    [[nodiscard]] const T& value() const& { return value_.value(); }
    /// The value, moved out; throws std::bad_optional_access when there is none.
    [[nodiscard]] T&& value() && { return std::move(value_).value(); }
    /// The value, or fallback when there is none.
    [[nodiscard]] T value_or(T fallback) const& { return value_.value_or(std::move(fallback)); }
    /// The value moved out, or fallback when there is none.
    [[nodiscard]] T value_or(T fallback) && {
        return std::move(value_).value_or(std::move(fallback));
    }
    /// The value as an optional.
    [[nodiscard]] std::optional<T> optional() && { return std::move(value_); }
    /// Why there is no value; LookupFailure::none when there is one.
    [[nodiscard]] LookupFailure failure() const { return failure_; }
    /// The layer whose text answered, as Settings::layers() numbers them: 0 for the user's
    /// profile, 1 for the most important defaults profile, and so on. For a text that is no value
    /// of the type (invalid, outOfRange), the layer that held that text; 0 when missing.
    [[nodiscard]] std::size_t layer() const { return layer_; }

private:
    std::optional<T> value_;
    LookupFailure failure_ = LookupFailure::none;
    std::size_t layer_ = 0;
};

} // namespace quellon
