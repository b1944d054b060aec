// usr::OMultiTypeInterfaceContainerHelper keeps listener groups by interface identifier. Guarded
// by the mutex it is built on; the group lifetime and delivery contracts are in OListenerGroups.hpp
// and OInterfaceContainerHelper.hpp.
#pragma once

#include "runtime/OListenerGroups.hpp"
#include "runtime/RuntimeApi.hpp"
#include "runtime/Uik.hpp"

namespace usr {

class QUELLON_RUNTIME_API OMultiTypeInterfaceContainerHelper : public OListenerGroups<Uik> {
public:
    explicit OMultiTypeInterfaceContainerHelper(vos::IMutex& mutex)
        : OListenerGroups<Uik>(mutex) {}
};

} // namespace usr
