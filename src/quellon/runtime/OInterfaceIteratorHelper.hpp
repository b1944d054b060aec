/// \file
/// usr::OInterfaceIteratorHelper walks one listener group for one delivery, on the thread that
/// made it. It takes the group's registrations under the group's mutex when it is made and keeps
/// every listener in them alive until it ends; the delivery contract is in
/// OInterfaceContainerHelper.hpp.
#pragma once

#include "quellon/runtime/OInterfaceContainerHelper.hpp"
#include "quellon/runtime/RuntimeApi.hpp"
#include "quellon/runtime/Usr_XInterface.hpp"

#include <cstddef>
#include <memory>

namespace usr {

/// Walks one listener group for one delivery, on the thread that made it.
class QUELLON_RUNTIME_API OInterfaceIteratorHelper {
public:
    /// Takes the group's registrations as they stand now.
    explicit OInterfaceIteratorHelper(OInterfaceContainerHelper& container);
    OInterfaceIteratorHelper(const OInterfaceIteratorHelper&) = delete;
    OInterfaceIteratorHelper& operator=(const OInterfaceIteratorHelper&) = delete;
    ~OInterfaceIteratorHelper();

    /// True while a listener that has not been removed is left. A true answer holds that
    /// listener for the following next(), even when another thread removes it in between.
    [[nodiscard]] bool hasMoreElements();
    /// The listener found by the last true hasMoreElements(), or else the next one that has not
    /// been removed, as the pointer it was added with (so a listener added as X can be turned
    /// back with static_cast<X*>); null when none is left.
    [[nodiscard]] Usr_XInterface* next();

private:
    void skipRemoved();

    std::shared_ptr<const OInterfaceContainerHelper::Entries> entries_;
    std::size_t position_ = 0;
    bool held_ = false; // position_ names the listener that hasMoreElements() promised
};

} // namespace usr
