// ServiceTable is the component's list of the services it offers: for each implementation its
// names, its creation function and the kind of factory that makes it. The table is constant, so it
// needs no lock; every entry point walks it in the same order.
#pragma once

#include "quellon/runtime/InterfaceReferences.hpp"
#include "quellon/runtime/OUString.hpp"
#include "quellon/runtime/Sequence.hpp"
#include "quellon/runtime/ServiceFactory.hpp"

#include <array>

class ServiceTable {
public:
    enum class FactoryKind {
        /// A new object on every request.
        Single,
        /// One object, made on the first request and shared by every later one.
        OneInstance,
    };

    struct Row {
        rtl::OUString (*implementationName)();
        Sequence<rtl::OUString> (*serviceNames)();
        usr::ComponentInstantiation create;
        FactoryKind kind;
    };

    /// INIManager, ConfigManager, SpecialConfigManager, in this order.
    [[nodiscard]] static const std::array<Row, 3>& rows();

    /// A factory of the row whose implementation name equals name exactly (same length, same code
    /// units), made with serviceManager; an empty reference when no row matches. What the factory
    /// maker throws passes.
    [[nodiscard]] static XSingleServiceFactoryRef
    makeFactory(const rtl::OUString& name, const XMultiServiceFactoryRef& serviceManager);

    /// Creates below key, for every row in order, "/" + implementation name + "/QEX/SERVICES" and
    /// below that one key per service name. An implementation whose key comes back empty is
    /// skipped; what createKey throws passes.
    static void writeRegistration(const XRegistryKeyRef& key);

private:
    ServiceTable() = delete;
};
