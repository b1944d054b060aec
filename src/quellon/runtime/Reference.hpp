/// \file
/// `Reference<I>` is a counted reference to an interface of an object: copying acquires, the end
/// releases, an empty reference means no object. A Reference is not itself locked: one Reference
/// object must not be written by one thread while another uses it, but distinct copies may be used
/// freely on any thread. usr::makeReference makes an object and its first reference in one step.
#pragma once

#include "quellon/runtime/Usr_XInterface.hpp"

#include <cstddef>
#include <type_traits>
#include <utility>

/// Tag of the constructor that asks an object for an interface of another kind.
enum UsrQuery { USR_QUERY };

/// A counted reference to interface I of an object, or an empty reference. Operations that find
/// nothing answer an empty reference: test it with is() before calling the object.
template <class I>
class Reference {
public:
    /// An empty reference.
    Reference() noexcept = default;
    /// An empty reference.
    Reference(std::nullptr_t) noexcept {}
    /// Acquires object unless it is null.
    Reference(I* object) noexcept
        : object_(object) {
        if (object_) {
            object_->acquire();
        }
    }
    /// Another count on other's object.
    Reference(const Reference& other) noexcept
        : Reference(other.object_) {}
    /// Takes over other's count and leaves other empty.
    Reference(Reference&& other) noexcept
        : object_(std::exchange(other.object_, nullptr)) {}
    /// From a reference to a derived interface.
    template <class D>
    requires(std::is_convertible_v<D*, I*> && !std::is_same_v<D, I>)
        Reference(const Reference<D>& other)
    noexcept
        : Reference(static_cast<I*>(other.get())) {}
    /// Asks source's object for interface I; empty when source is empty or lacks it.
    Reference(const XInterfaceRef& source, UsrQuery);
    ~Reference() {
        if (object_) {
            object_->release();
        }
    }

    /// Counts other's object, then releases the one held before.
    Reference& operator=(const Reference& other) noexcept {
        Reference(other).swap(*this);
        return *this;
    }
    /// Takes over other's count, then releases the one held before.
    Reference& operator=(Reference&& other) noexcept {
        Reference(std::move(other)).swap(*this);
        return *this;
    }
    /// Acquires object, then releases the one held before.
    Reference& operator=(I* object) noexcept {
        Reference(object).swap(*this);
        return *this;
    }

    /// A reference that takes over one count the caller already holds on object.
    [[nodiscard]] static Reference adopt(I* object) noexcept {
        Reference reference;
        reference.object_ = object;
        return reference;
    }
    /// Gives up the held count to the caller and leaves the reference empty.
    [[nodiscard]] I* detach() noexcept { return std::exchange(object_, nullptr); }

    /// The interface pointer, or null; the reference keeps the count.
    [[nodiscard]] I* get() const noexcept { return object_; }
    /// Calls the object; the reference must not be empty.
    I* operator->() const noexcept { return object_; }
    /// The object; the reference must not be empty.
    I& operator*() const noexcept { return *object_; }
    /// True when the reference holds an object.
    [[nodiscard]] bool is() const noexcept { return object_ != nullptr; }
    /// True when the reference holds an object.
    explicit operator bool() const noexcept { return object_ != nullptr; }
    /// Releases the object and leaves the reference empty.
    void clear() noexcept { Reference().swap(*this); }
    /// Exchanges the objects of the two references.
    void swap(Reference& other) noexcept { std::swap(object_, other.object_); }

    /// Same interface pointer (not a test of object identity across interfaces).
    friend bool operator==(const Reference& a, const Reference& b) noexcept {
        return a.object_ == b.object_;
    }

private:
    I* object_ = nullptr;
};

namespace usr {

/// A new T made from arguments, held by the returned reference from its first moment (an object's
/// count starts at zero). A class with a non-public constructor befriends this template.
template <class T, class... Arguments>
[[nodiscard]] Reference<T> makeReference(Arguments&&... arguments) {
    return Reference<T>(new T(std::forward<Arguments>(arguments)...));
}

} // namespace usr

template <class I>
Reference<I>::Reference(const XInterfaceRef& source, UsrQuery) {
    if (!source.is()) {
        return;
    }
    XInterfaceRef found;
    if (source->queryInterface(I::getSmartUik(), found) && found.is()) {
        object_ = static_cast<I*>(found.detach());
    }
}
