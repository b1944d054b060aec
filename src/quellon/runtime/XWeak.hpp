/// \file
/// XWeak is the interface of objects that weak references can point to: it hands out the object's
/// weak anchor (usr::WeakAnchor), which tells whether the object still lives.
/// Implementations do their own locking.
#pragma once

#include "quellon/runtime/InterfaceReferences.hpp"
#include "quellon/runtime/RuntimeApi.hpp"
#include "quellon/runtime/Usr_XInterface.hpp"

namespace usr {
class WeakAnchor;
}

/// The identifier of XWeak, for queryInterface and `Reference(source, USR_QUERY)`.
[[nodiscard]] inline Uik XWeak_getSmartUik() {
    return Uik{2};
}
/// The type record of XWeak, the same object for the whole process.
[[nodiscard]] QUELLON_RUNTIME_API const usr::Reflection* XWeak_getReflection();

/// The interface of objects that weak references (usr::WeakReference) can point to: it hands out
/// the object's weak anchor.
class QUELLON_RUNTIME_API XWeak : public Usr_XInterface {
public:
    /// The identifier of this interface (XWeak_getSmartUik).
    [[nodiscard]] static Uik getSmartUik() { return XWeak_getSmartUik(); }

    /// The object's anchor with one count added for the caller; the anchor outlives the object.
    [[nodiscard]] virtual usr::WeakAnchor* queryAdapter() = 0;
};
