/// \file
/// `usr::OListenerGroups<Key>` files listener groups under keys; it is the common part of the
/// property listener container (keys are names) and the multi-type container (keys are interface
/// identifiers). The map is guarded by the mutex it is built on (not owned). A group, once made,
/// lives as long as the container: disposeAndClear empties groups but never frees them, so a
/// pointer from getContainer stays usable. The delivery contract of each group is in
/// OInterfaceContainerHelper.hpp.
#pragma once

#include "quellon/runtime/EventObject.hpp"
#include "quellon/runtime/IMutex.hpp"
#include "quellon/runtime/OGuard.hpp"
#include "quellon/runtime/OInterfaceContainerHelper.hpp"
#include "quellon/runtime/Reference.hpp"

#include <cstddef>
#include <exception>
#include <map>
#include <memory>
#include <vector>

namespace usr {

/// Listener groups filed under keys; thread-safe under the mutex it is built on.
template <class Key>
class OListenerGroups {
public:
    /// No groups yet, guarded by mutex, which must outlive the container.
    explicit OListenerGroups(vos::IMutex& mutex)
        : mutex_(mutex) {}
    OListenerGroups(const OListenerGroups&) = delete;
    OListenerGroups& operator=(const OListenerGroups&) = delete;

    /// Registers listener in the group of key, making the group when needed; answers the group's
    /// number of registrations afterwards.
    std::size_t addInterface(const Key& key, const XInterfaceRef& listener) {
        return groupFor(key).addInterface(listener);
    }
    /// Takes one registration of listener out of the group of key; answers the group's number of
    /// registrations afterwards (0 when there is no such group).
    std::size_t removeInterface(const Key& key, const XInterfaceRef& listener) {
        OInterfaceContainerHelper* group = getContainer(key);
        return group ? group->removeInterface(listener) : 0;
    }
    /// The group of key, or null when none was ever made.
    [[nodiscard]] OInterfaceContainerHelper* getContainer(const Key& key) const {
        const vos::OGuard guard(mutex_);
        const auto found = groups_.find(key);
        return found == groups_.end() ? nullptr : found->second.get();
    }
    /// disposeAndClear on every group. Every group is emptied and every listener told even when
    /// one throws; the first exception is then passed on.
    void disposeAndClear(const EventObject& event) {
        std::exception_ptr first;
        for (OInterfaceContainerHelper* group : allGroups()) {
            try {
                group->disposeAndClear(event);
            } catch (...) {
                if (!first) {
                    first = std::current_exception();
                }
            }
        }
        if (first) {
            std::rethrow_exception(first);
        }
    }

private:
    OInterfaceContainerHelper& groupFor(const Key& key) {
        const vos::OGuard guard(mutex_);
        std::unique_ptr<OInterfaceContainerHelper>& group = groups_[key];
        if (!group) {
            group = std::make_unique<OInterfaceContainerHelper>(mutex_);
        }
        return *group;
    }

    std::vector<OInterfaceContainerHelper*> allGroups() const {
        const vos::OGuard guard(mutex_);
        std::vector<OInterfaceContainerHelper*> groups;
        for (const auto& [key, group] : groups_) {
            groups.push_back(group.get());
        }
        return groups;
    }

    vos::IMutex& mutex_;
    std::map<Key, std::unique_ptr<OInterfaceContainerHelper>> groups_;
};

} // namespace usr
