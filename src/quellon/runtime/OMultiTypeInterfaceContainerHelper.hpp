/// \file
/// usr::OMultiTypeInterfaceContainerHelper keeps listener groups by interface identifier. Guarded
/// by the mutex it is built on; the group lifetime and delivery contracts are in
/// OListenerGroups.hpp and OInterfaceContainerHelper.hpp.
#pragma once

#include "quellon/runtime/OListenerGroups.hpp"
#include "quellon/runtime/RuntimeApi.hpp"
#include "quellon/runtime/Uik.hpp"

namespace usr {

/// Listener groups filed by interface identifier.
class QUELLON_RUNTIME_API OMultiTypeInterfaceContainerHelper : public OListenerGroups<Uik> {
public:
    /// No groups yet, guarded by mutex, which must outlive the container.
    explicit OMultiTypeInterfaceContainerHelper(vos::IMutex& mutex)
        : OListenerGroups<Uik>(mutex) {}
};

} // namespace usr
