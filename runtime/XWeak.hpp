// XWeak is the interface of objects that weak references can point to: it hands out the object's
// weak anchor (usr::WeakAnchor), which tells whether the object still lives.
// Implementations do their own locking.
#pragma once

#include "runtime/InterfaceReferences.hpp"
#include "runtime/RuntimeApi.hpp"
#include "runtime/Usr_XInterface.hpp"

namespace usr {
class WeakAnchor;
}

[[nodiscard]] inline Uik XWeak_getSmartUik() {
    return Uik{2};
}
[[nodiscard]] QUELLON_RUNTIME_API const usr::Reflection* XWeak_getReflection();

class QUELLON_RUNTIME_API XWeak : public Usr_XInterface {
public:
    [[nodiscard]] static Uik getSmartUik() { return XWeak_getSmartUik(); }

    /// The object's anchor with one count added for the caller; the anchor outlives the object.
    [[nodiscard]] virtual usr::WeakAnchor* queryAdapter() = 0;
};
