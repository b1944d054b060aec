// Sequence<T> is the counted array of the interfaces: made with its final length, filled by index,
// copied by value. It has no locking of its own, like any other value.
#pragma once

#include "runtime/Reflection.hpp"

#include <cstddef>
#include <initializer_list>
#include <vector>

template <class T>
class Sequence {
public:
    Sequence() = default;
    /// length default-constructed elements.
    explicit Sequence(std::size_t length)
        : elements_(length) {}
    /// length default-constructed elements of the described type.
    Sequence(const usr::Reflection* elementType, std::size_t length)
        : elementType_(elementType)
        , elements_(length) {}
    Sequence(std::initializer_list<T> elements)
        : elements_(elements) {}

    [[nodiscard]] std::size_t getLen() const { return elements_.size(); }
    /// The type record the sequence was made with, or null.
    [[nodiscard]] const usr::Reflection* getElementType() const { return elementType_; }
    /// Element access; index must be below getLen().
    T& operator[](std::size_t index) { return elements_[index]; }
    const T& operator[](std::size_t index) const { return elements_[index]; }
    [[nodiscard]] const T* getConstArray() const { return elements_.data(); }
    [[nodiscard]] T* getArray() { return elements_.data(); }

    auto begin() { return elements_.begin(); }
    auto end() { return elements_.end(); }
    auto begin() const { return elements_.begin(); }
    auto end() const { return elements_.end(); }

    /// Equal lengths and equal elements; the element type record is not compared.
    friend bool operator==(const Sequence& a, const Sequence& b) {
        return a.elements_ == b.elements_;
    }

private:
    const usr::Reflection* elementType_ = nullptr;
    std::vector<T> elements_;
};
