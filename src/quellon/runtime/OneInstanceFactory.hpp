/// \file
/// usr::OneInstanceFactory makes its object on the first request and hands the same object to every
/// later one; it holds that object as long as the factory lives. Its mutex guards the instance.
#pragma once

#include "quellon/runtime/OMutex.hpp"
#include "quellon/runtime/SingleFactory.hpp"

namespace usr {

/// A factory that makes its object once and hands the same object to every request.
class QUELLON_RUNTIME_API OneInstanceFactory : public SingleFactory {
public:
    /// The constructor of SingleFactory.
    using SingleFactory::SingleFactory;

    /// The one object, made now when there is none yet. A creation that throws leaves no object,
    /// so the next request tries again.
    [[nodiscard]] XInterfaceRef createInstance() override;

private:
    vos::OMutex mutex_;
    XInterfaceRef instance_;
};

} // namespace usr
