/// \file
/// `usr::WeakReference<I>` points to an object without keeping it alive: get() gives a counted
/// reference while the object lives and an empty one afterwards, never a dangling one. Like
/// Reference, one WeakReference object is not locked; distinct copies may be used on any thread.
#pragma once

#include "quellon/runtime/InterfaceReferences.hpp"
#include "quellon/runtime/WeakAnchor.hpp"
#include "quellon/runtime/XWeak.hpp"

#include <type_traits>
#include <utility>

namespace usr {

/// A reference to interface I of an object that does not keep the object alive; get() gives a
/// counted reference while it lives.
template <class I>
class WeakReference {
public:
    /// Points to nothing: get() answers an empty reference.
    WeakReference() = default;
    /// Points to object's object; stays empty when it is empty or not weakly referenceable.
    WeakReference(const Reference<I>& object) {
        if (!object.is()) {
            return;
        }
        const XWeakRef weak(XInterfaceRef(static_cast<Usr_XInterface*>(object.get())), USR_QUERY);
        if (weak.is()) {
            anchor_ = weak->queryAdapter();
            interface_ = object.get();
        }
    }
    /// Points to object, whose interface I it remembers, without counting object or asking it
    /// for an interface, so that object's own constructor may make one.
    template <class Object>
    requires(std::is_convertible_v<Object*, I*>&&
                 std::is_convertible_v<Object*, XWeak*>) explicit WeakReference(Object& object)
        : anchor_(static_cast<XWeak&>(object).queryAdapter())
        , interface_(&object) {}
    /// Points to the same object as other.
    WeakReference(const WeakReference& other)
        : anchor_(other.anchor_)
        , interface_(other.interface_) {
        if (anchor_) {
            anchor_->acquire();
        }
    }
    /// Takes over other's pointer and leaves other empty.
    WeakReference(WeakReference&& other) noexcept
        : anchor_(std::exchange(other.anchor_, nullptr))
        , interface_(std::exchange(other.interface_, nullptr)) {}
    /// Points to other's object instead.
    WeakReference& operator=(WeakReference other) noexcept {
        std::swap(anchor_, other.anchor_);
        std::swap(interface_, other.interface_);
        return *this;
    }
    ~WeakReference() {
        if (anchor_) {
            anchor_->release();
        }
    }

    /// A counted reference to the object while it lives, otherwise empty.
    [[nodiscard]] Reference<I> get() const {
        if (!anchor_) {
            return Reference<I>();
        }
        XInterfaceRef alive = anchor_->upgrade();
        if (!alive.is()) {
            return Reference<I>();
        }
        // The upgrade's count belongs to the whole object, so it carries over to the interface.
        static_cast<void>(alive.detach());
        return Reference<I>::adopt(interface_);
    }

private:
    WeakAnchor* anchor_ = nullptr;
    I* interface_ = nullptr;
};

} // namespace usr
