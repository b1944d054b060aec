// XServiceInfo tells an object's implementation name and the services it supports.
// Implementations do their own locking.
#pragma once

#include "runtime/InterfaceReferences.hpp"
#include "runtime/OUString.hpp"
#include "runtime/RuntimeApi.hpp"
#include "runtime/Sequence.hpp"
#include "runtime/Usr_XInterface.hpp"

[[nodiscard]] inline Uik XServiceInfo_getSmartUik() {
    return Uik{80};
}
[[nodiscard]] QUELLON_RUNTIME_API const usr::Reflection* XServiceInfo_getReflection();

class QUELLON_RUNTIME_API XServiceInfo : public Usr_XInterface {
public:
    [[nodiscard]] static Uik getSmartUik() { return XServiceInfo_getSmartUik(); }

    [[nodiscard]] virtual rtl::OUString getImplementationName() = 0;
    [[nodiscard]] virtual bool supportsService(const rtl::OUString& serviceName) = 0;
    [[nodiscard]] virtual Sequence<rtl::OUString> getSupportedServiceNames() = 0;
};
