/// \file
/// `usr::ImplementsService<Self, Base, Interfaces...>` is usr::Implements for a class that a client
/// can ask for by service name: it adds the service information and the class description that
/// Self's traits block Self::ServiceTraits names. The block holds implementationName and
/// serviceName (ASCII) and, when Self has a class description of its own, a static describe()
/// that builds it; without one, Self shows the description of Base. XServiceInfo must be among
/// Interfaces or a base of Base. The descriptions live in function-local statics, built once per
/// process under the global mutex (LazyIdlClass); nothing else here holds state or takes a lock.
#pragma once

#include "quellon/runtime/Implements.hpp"
#include "quellon/runtime/InterfaceReferences.hpp"
#include "quellon/runtime/LazyIdlClass.hpp"
#include "quellon/runtime/OUString.hpp"
#include "quellon/runtime/RuntimeApi.hpp"
#include "quellon/runtime/Sequence.hpp"
#include "quellon/runtime/ServiceNames.hpp"

#include <utility>

namespace usr {

/// usr::Implements for a class that clients ask for by service name: it adds the service
/// information and class description named by Self::ServiceTraits.
template <class Self, class Base, class... Interfaces>
class QUELLON_RUNTIME_API ImplementsService : public Implements<Base, Interfaces...> {
public:
    /// getImplementationName_Static().
    rtl::OUString getImplementationName() override { return getImplementationName_Static(); }
    /// Whether the virtual getSupportedServiceNames lists serviceName exactly.
    bool supportsService(const rtl::OUString& serviceName) override {
        return ServiceNames::contains(this->getSupportedServiceNames(), serviceName);
    }
    /// getSupportedServiceNames_Static().
    Sequence<rtl::OUString> getSupportedServiceNames() override {
        return getSupportedServiceNames_Static();
    }
    /// A new one-element sequence holding getIdlClass_Static().
    Sequence<XIdlClassRef> getIdlClasses() override {
        return LazyIdlClass::asSequence(getIdlClass_Static());
    }

    /// A new string holding the implementation name.
    [[nodiscard]] static rtl::OUString getImplementationName_Static() {
        return rtl::OUString::createFromAscii(Self::ServiceTraits::implementationName);
    }
    /// A new list holding the one service name.
    [[nodiscard]] static Sequence<rtl::OUString> getSupportedServiceNames_Static() {
        return ServiceNames::single(Self::ServiceTraits::serviceName);
    }
    /// Self's class description, the same object for every caller; Base's when Self has none.
    [[nodiscard]] static const XIdlClassRef& getIdlClass_Static() {
        if constexpr (requires { Self::ServiceTraits::describe(); }) {
            static LazyIdlClass description;
            return description.get(&Self::ServiceTraits::describe);
        } else {
            return Base::getIdlClass_Static();
        }
    }

protected:
    /// Constructs Base with arguments.
    template <class... Arguments>
    explicit ImplementsService(Arguments&&... arguments)
        : Implements<Base, Interfaces...>(std::forward<Arguments>(arguments)...) {}
    ~ImplementsService() override = default;
};

} // namespace usr
