/// \file
/// `usr::Implements<Base, Interfaces...>` is the base of an object class that implements Interfaces
/// on top of Base (usr::OWeakObject, or a class derived from it, which then answers the interfaces
/// it implements itself). It derives from Interfaces in the order given and then from Base, so the
/// first of Interfaces is the object's primary interface; it forwards the counting of every base to
/// the one usr::OWeakObject, and its queryInterface answers each of Interfaces, in order, with the
/// object's base of that kind, then asks Base. It adds no state and no lock.
#pragma once

#include "quellon/runtime/InterfaceReferences.hpp"
#include "quellon/runtime/OWeakObject.hpp"
#include "quellon/runtime/Reflection.hpp"
#include "quellon/runtime/RuntimeApi.hpp"
#include "quellon/runtime/Uik.hpp"

#include <utility>

namespace usr {

/// The base of an object class that implements Interfaces on top of Base; it shares one count
/// among every base and answers queryInterface for each of Interfaces, in order, then asks Base.
template <class Base, class... Interfaces>
class QUELLON_RUNTIME_API Implements : public Interfaces..., public Base {
public:
    /// Adds one count to the object (thread-safe).
    void acquire() noexcept override { this->OWeakObject::acquire(); }
    /// Drops one count; the object ends with its last one (thread-safe).
    void release() noexcept override { this->OWeakObject::release(); }
    /// OWeakObject's answer.
    void* getImplementation(const Reflection* type) override {
        return this->OWeakObject::getImplementation(type);
    }
    /// The first of Interfaces whose identifier is uik, else Base's answer.
    bool queryInterface(Uik uik, XInterfaceRef& out) override {
        return (answer<Interfaces>(uik, out) || ...) || Base::queryInterface(uik, out);
    }

protected:
    /// Constructs Base with arguments.
    template <class... Arguments>
    explicit Implements(Arguments&&... arguments)
        : Base(std::forward<Arguments>(arguments)...) {}
    ~Implements() override = default;

private:
    /// Sets out to the object's base I and answers true when uik is I's identifier.
    template <class I>
    bool answer(Uik uik, XInterfaceRef& out) {
        if (uik != I::getSmartUik()) {
            return false;
        }
        out = static_cast<I*>(this);
        return true;
    }
};

} // namespace usr
