/// \file
/// `Sequence<T>` is the counted array of the interfaces: made with its final length, filled by
/// index, copied by value. It has no locking of its own, like any other value.
#pragma once

#include "quellon/runtime/Reflection.hpp"

#include <cstddef>
#include <initializer_list>
#include <vector>

/// The counted array of the interfaces. A plain value; it has no lock.
template <class T>
class Sequence {
public:
    /// An empty sequence.
    Sequence() = default;
    /// length default-constructed elements.
    explicit Sequence(std::size_t length)
        : elements_(length) {}
    /// length default-constructed elements of the described type.
    Sequence(const usr::Reflection* elementType, std::size_t length)
        : elementType_(elementType)
        , elements_(length) {}
    /// The given elements, in order.
    Sequence(std::initializer_list<T> elements)
        : elements_(elements) {}

    /// The number of elements.
    [[nodiscard]] std::size_t getLen() const { return elements_.size(); }
    /// The type record the sequence was made with, or null.
    [[nodiscard]] const usr::Reflection* getElementType() const { return elementType_; }
    /// Element access; index must be below getLen().
    T& operator[](std::size_t index) { return elements_[index]; }
    /// Element access; index must be below getLen().
    const T& operator[](std::size_t index) const { return elements_[index]; }
    /// The elements, contiguous; null or dangling for an empty sequence.
    [[nodiscard]] const T* getConstArray() const { return elements_.data(); }
    /// The elements, contiguous, for filling in.
    [[nodiscard]] T* getArray() { return elements_.data(); }

    /// The first element, for range-for.
    auto begin() { return elements_.begin(); }
    /// Past the last element, for range-for.
    auto end() { return elements_.end(); }
    /// The first element, for range-for.
    auto begin() const { return elements_.begin(); }
    /// Past the last element, for range-for.
    auto end() const { return elements_.end(); }

    /// Equal lengths and equal elements; the element type record is not compared.
    friend bool operator==(const Sequence& a, const Sequence& b) {
        return a.elements_ == b.elements_;
    }

private:
    const usr::Reflection* elementType_ = nullptr;
    std::vector<T> elements_;
};
