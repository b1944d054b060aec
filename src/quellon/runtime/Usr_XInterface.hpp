/// \file
/// Usr_XInterface is the root of every interface of the object model: reference counting, interface
/// lookup and access to the implementation. Objects are owned through counted references
/// (Reference.hpp); each implementation does its own locking.
#pragma once

#include "quellon/runtime/Reflection.hpp"
#include "quellon/runtime/RuntimeApi.hpp"
#include "quellon/runtime/Uik.hpp"

template <class I>
/// A counted reference (Reference.hpp).
class Reference;
class Usr_XInterface;
/// A counted reference to an object through its root interface.
using XInterfaceRef = Reference<Usr_XInterface>;

/// The identifier of Usr_XInterface, which every object answers in queryInterface.
[[nodiscard]] inline Uik Usr_XInterface_getSmartUik() {
    return Uik{1};
}
/// The type record of Usr_XInterface, the same object for the whole process.
[[nodiscard]] QUELLON_RUNTIME_API const usr::Reflection* Usr_XInterface_getReflection();

/// The root of every interface: reference counting, interface lookup and access to the
/// implementation. Clients hold objects through Reference, never by plain pointers, and ask for
/// another interface of an object with `Reference<I>(source, USR_QUERY)`, which is empty when
/// the object lacks it.
class QUELLON_RUNTIME_API Usr_XInterface {
public:
    /// The identifier of this interface (Usr_XInterface_getSmartUik).
    [[nodiscard]] static Uik getSmartUik() { return Usr_XInterface_getSmartUik(); }

    /// Adds one count; thread-safe.
    virtual void acquire() noexcept = 0;
    /// Drops one count; the object ends with its last one. Thread-safe.
    virtual void release() noexcept = 0;
    /// Sets out to the object's interface of kind uik and answers true, or answers false and
    /// leaves out as it was.
    virtual bool queryInterface(Uik uik, XInterfaceRef& out) = 0;
    /// The implementation object described by type, or null when the object is not one.
    virtual void* getImplementation(const usr::Reflection* type) = 0;

protected:
    Usr_XInterface() = default;
    /// Interfaces carry no state; copying is for the implementations.
    Usr_XInterface(const Usr_XInterface&) = default;
    /// Interfaces carry no state; copying is for the implementations.
    Usr_XInterface& operator=(const Usr_XInterface&) = default;
    virtual ~Usr_XInterface() = default;
};
