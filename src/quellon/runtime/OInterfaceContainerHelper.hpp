/// \file
/// usr::OInterfaceContainerHelper is one group of listeners, guarded by the mutex it is built on
/// (not owned; it must outlive the group). Listeners are delivered to with
/// OInterfaceIteratorHelper.
///
/// Delivery contract:
/// - A delivery works on the group as it stood when its iterator was made: a listener added during
///   a delivery is not called in it.
/// - A listener removed during a delivery, by itself or by another, is not called after its removal
///   in that delivery (one already handed out by next() is of course not taken back). The same
///   holds for disposeAndClear during a delivery: the delivery ends with nobody left to call.
/// - Listeners are called in the order they were added. Adding one listener twice registers it
///   twice: it is called twice, and each removeInterface takes away one registration.
/// - Every call into a listener happens without the group's mutex held by the group itself; the
///   caller decides what it holds.
#pragma once

#include "quellon/runtime/EventObject.hpp"
#include "quellon/runtime/IMutex.hpp"
#include "quellon/runtime/Reference.hpp"
#include "quellon/runtime/RuntimeApi.hpp"
#include "quellon/runtime/Sequence.hpp"

#include <atomic>
#include <cstddef>
#include <memory>
#include <vector>

namespace usr {

class OInterfaceIteratorHelper;

/// One group of listeners, delivered to with OInterfaceIteratorHelper; thread-safe under the
/// mutex it is built on. The delivery contract is in this file's description.
class QUELLON_RUNTIME_API OInterfaceContainerHelper {
public:
    /// An empty group guarded by mutex, which must outlive it.
    explicit OInterfaceContainerHelper(vos::IMutex& mutex);
    OInterfaceContainerHelper(const OInterfaceContainerHelper&) = delete;
    OInterfaceContainerHelper& operator=(const OInterfaceContainerHelper&) = delete;
    ~OInterfaceContainerHelper();

    /// Registers listener at the end of the group (an empty reference is ignored); answers the
    /// number of registrations afterwards.
    std::size_t addInterface(const XInterfaceRef& listener);
    /// Takes away the earliest registration of the same interface pointer, if any; answers the
    /// number of registrations afterwards.
    std::size_t removeInterface(const XInterfaceRef& listener);
    /// The number of registrations now.
    [[nodiscard]] std::size_t getLength() const;
    /// The registered listeners in delivery order.
    [[nodiscard]] Sequence<XInterfaceRef> getElements() const;
    /// Empties the group, then calls disposing(event) on every listener that was in it and has
    /// XEventListener. Every one is called even when one throws; the first exception is then
    /// passed on. The group stays usable afterwards.
    void disposeAndClear(const EventObject& event);

private:
    friend class OInterfaceIteratorHelper;

    /// One registration; shared with the iterators that are delivering to it.
    struct Entry {
        explicit Entry(XInterfaceRef object)
            : listener(std::move(object)) {}
        const XInterfaceRef listener;
        std::atomic<bool> removed{false};
    };
    using Entries = std::vector<std::shared_ptr<Entry>>;

    /// The current registrations; never changed in place, so a copy can be walked unlocked.
    [[nodiscard]] std::shared_ptr<const Entries> snapshot() const;

    vos::IMutex& mutex_;
    std::shared_ptr<const Entries> entries_;
};

} // namespace usr
