/// \file
/// usr::OPropertyListenerContainerHelper keeps listener groups by property name (compared exactly;
/// callers that want case-blind names fold them first). Guarded by the mutex it is built on; the
/// group lifetime and delivery contracts are in OListenerGroups.hpp and
/// OInterfaceContainerHelper.hpp.
#pragma once

#include "quellon/runtime/OListenerGroups.hpp"
#include "quellon/runtime/OUString.hpp"
#include "quellon/runtime/RuntimeApi.hpp"

namespace usr {

/// Listener groups filed by property name, compared exactly.
class QUELLON_RUNTIME_API OPropertyListenerContainerHelper : public OListenerGroups<rtl::OUString> {
public:
    /// No groups yet, guarded by mutex, which must outlive the container.
    explicit OPropertyListenerContainerHelper(vos::IMutex& mutex)
        : OListenerGroups<rtl::OUString>(mutex) {}
};

} // namespace usr
