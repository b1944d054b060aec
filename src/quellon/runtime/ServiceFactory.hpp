/// \file
/// The factory makers: each returns a new factory, owned by the caller's counted reference, that
/// makes instances of one implementation by calling its creation function with the service manager.
#pragma once

#include "quellon/runtime/InterfaceReferences.hpp"
#include "quellon/runtime/OUString.hpp"
#include "quellon/runtime/RuntimeApi.hpp"
#include "quellon/runtime/Sequence.hpp"
#include "quellon/runtime/XMultiServiceFactory.hpp"
#include "quellon/runtime/XSingleServiceFactory.hpp"

namespace usr {

/// Makes one object of an implementation with the given service manager; returns its first owner.
using ComponentInstantiation = XInterfaceRef (*)(const XMultiServiceFactoryRef& serviceManager);

/// A factory that makes a new object on every request.
[[nodiscard]] QUELLON_RUNTIME_API XSingleServiceFactoryRef createSingleFactory(
    const XMultiServiceFactoryRef& serviceManager, const rtl::OUString& implementationName,
    ComponentInstantiation create, const Sequence<rtl::OUString>& serviceNames);

/// A factory that makes its object on the first request (once, also when several threads ask at
/// the same moment) and hands that same object to every later request while the factory lives.
[[nodiscard]] QUELLON_RUNTIME_API XSingleServiceFactoryRef createOneInstanceFactory(
    const XMultiServiceFactoryRef& serviceManager, const rtl::OUString& implementationName,
    ComponentInstantiation create, const Sequence<rtl::OUString>& serviceNames);

} // namespace usr
