/// \file
/// XServiceInfo tells an object's implementation name and the services it supports.
/// Implementations do their own locking.
#pragma once

#include "quellon/runtime/InterfaceReferences.hpp"
#include "quellon/runtime/OUString.hpp"
#include "quellon/runtime/RuntimeApi.hpp"
#include "quellon/runtime/Sequence.hpp"
#include "quellon/runtime/Usr_XInterface.hpp"

/// The identifier of XServiceInfo, for queryInterface and `Reference(source, USR_QUERY)`.
[[nodiscard]] inline Uik XServiceInfo_getSmartUik() {
    return Uik{80};
}
/// The type record of XServiceInfo, the same object for the whole process.
[[nodiscard]] QUELLON_RUNTIME_API const usr::Reflection* XServiceInfo_getReflection();

/// The service information of an object: its implementation name and the service names it supports.
/// Every service object and key of the component offers it; the answers never change.
class QUELLON_RUNTIME_API XServiceInfo : public Usr_XInterface {
public:
    /// The identifier of this interface (XServiceInfo_getSmartUik).
    [[nodiscard]] static Uik getSmartUik() { return XServiceInfo_getSmartUik(); }

    /// The implementation name, such as "com.dorvik.quellon.comp.extensions.INIManager".
    [[nodiscard]] virtual rtl::OUString getImplementationName() = 0;
    /// Whether getSupportedServiceNames lists serviceName exactly (letter case counts).
    [[nodiscard]] virtual bool supportsService(const rtl::OUString& serviceName) = 0;
    /// The service names the object supports, such as "com.dorvik.quellon.config.INIManager".
    [[nodiscard]] virtual Sequence<rtl::OUString> getSupportedServiceNames() = 0;
};
