/// \file
/// `QexValue<I>` is the host's exchange form of an interface value (the QEX object model): a value
/// that owns one counted reference to the object. Host and component share this runtime, so the
/// exchange value carries the object itself, and qex2smart / smart2qex only move the count between
/// the two forms. Like Reference, one value is not locked; copies may be used on any thread.
#pragma once

#include "quellon/runtime/Reference.hpp"
#include "quellon/runtime/XMultiServiceFactory.hpp"
#include "quellon/runtime/XRegistryKey.hpp"

#include <type_traits>
#include <utility>

/// The host's exchange form of an interface value; it owns one counted reference to the object.
template <class I>
class QexValue {
public:
    /// A null value.
    QexValue() = default;
    /// The exchange value of object.
    explicit QexValue(Reference<I> object)
        : object_(std::move(object)) {}
    /// From the exchange value of a derived interface.
    template <class D>
    requires(std::is_convertible_v<D*, I*> && !std::is_same_v<D, I>)
        QexValue(const QexValue<D>& other)
        : object_(other.reference()) {}

    /// The interface pointer, or null.
    [[nodiscard]] I* get() const { return object_.get(); }
    /// True when the value holds an object.
    [[nodiscard]] bool is() const { return object_.is(); }
    /// The smart reference held.
    [[nodiscard]] const Reference<I>& reference() const { return object_; }

private:
    Reference<I> object_;
};

/// The exchange value of an object's root interface.
using XInterfaceIfc = QexValue<Usr_XInterface>;
/// The exchange value of a service manager.
using XMultiServiceFactoryIfc = QexValue<XMultiServiceFactory>;
/// The exchange value of a registry key.
using XRegistryKeyIfc = QexValue<XRegistryKey>;

/// The smart reference to the object of a host value; empty for a null value.
template <class I>
[[nodiscard]] Reference<I> qex2smart(const QexValue<I>& value) {
    return value.reference();
}

/// The host value of a smart reference; null for an empty reference.
template <class I>
[[nodiscard]] QexValue<I> smart2qex(const Reference<I>& reference) {
    return QexValue<I>(reference);
}
