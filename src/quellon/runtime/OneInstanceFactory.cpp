#include "quellon/runtime/OneInstanceFactory.hpp"

#include "quellon/runtime/OGuard.hpp"

namespace usr {

XInterfaceRef OneInstanceFactory::createInstance() {
    const vos::OGuard guard(mutex_);
    if (!instance_.is()) {
        // A creation function that asks this factory again on the same thread makes the instance
        // in that inner request; the inner object is then kept and this one dropped.
        XInterfaceRef created = createNew();
        if (!instance_.is()) {
            instance_ = std::move(created);
        }
    }
    return instance_;
}

} // namespace usr
