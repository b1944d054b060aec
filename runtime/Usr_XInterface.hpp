// Usr_XInterface is the root of every interface of the object model: reference counting, interface
// lookup and access to the implementation. Objects are owned through counted references
// (Reference.hpp); each implementation does its own locking.
#pragma once

#include "runtime/Reflection.hpp"
#include "runtime/RuntimeApi.hpp"
#include "runtime/Uik.hpp"

template <class I>
class Reference;
class Usr_XInterface;
using XInterfaceRef = Reference<Usr_XInterface>;

[[nodiscard]] inline Uik Usr_XInterface_getSmartUik() {
    return Uik{1};
}
[[nodiscard]] QUELLON_RUNTIME_API const usr::Reflection* Usr_XInterface_getReflection();

class QUELLON_RUNTIME_API Usr_XInterface {
public:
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
    Usr_XInterface(const Usr_XInterface&) = default;
    Usr_XInterface& operator=(const Usr_XInterface&) = default;
    virtual ~Usr_XInterface() = default;
};
