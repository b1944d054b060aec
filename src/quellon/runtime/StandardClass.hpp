/// \file
/// usr::StandardClass is the class description that createStandardClass makes: a name, at most one
/// superclass and the interface types the class adds. It never changes after construction, so it
/// needs no lock; it is owned by counted references.
#pragma once

#include "quellon/runtime/Implements.hpp"
#include "quellon/runtime/InterfaceReferences.hpp"
#include "quellon/runtime/OUString.hpp"
#include "quellon/runtime/OWeakObject.hpp"
#include "quellon/runtime/RuntimeApi.hpp"
#include "quellon/runtime/Sequence.hpp"
#include "quellon/runtime/XIdlClass.hpp"

#include <initializer_list>
#include <vector>

namespace usr {

/// The class description made by createStandardClass; it never changes.
class QUELLON_RUNTIME_API StandardClass : public Implements<OWeakObject, XIdlClass> {
public:
    /// The description of name, derived from superclass (empty for none), adding interfaces.
    StandardClass(rtl::OUString name, XIdlClassRef superclass,
                  std::initializer_list<const Reflection*> interfaces);

    /// The class name.
    [[nodiscard]] rtl::OUString getName() override;
    /// The superclass, or an empty sequence for a root class.
    [[nodiscard]] Sequence<XIdlClassRef> getSuperclasses() override;
    /// The interfaces the class adds, in the order given.
    [[nodiscard]] Sequence<const Reflection*> getInterfaces() override;
    /// The same description object, compared through its XIdlClass interface.
    [[nodiscard]] bool equals(const XIdlClassRef& other) override;

private:
    const rtl::OUString name_;
    const XIdlClassRef superclass_;
    const std::vector<const Reflection*> interfaces_;
};

/// A new description of the class name, derived from superclass (empty for none), adding
/// interfaces in the given order.
[[nodiscard]] QUELLON_RUNTIME_API XIdlClassRef
createStandardClass(const rtl::OUString& name, const XIdlClassRef& superclass,
                    std::initializer_list<const Reflection*> interfaces);

} // namespace usr
