// PropertyChangeEvent tells a property change listener which property changed and its old and
// new values. A plain value record.
#pragma once

#include "runtime/EventObject.hpp"
#include "runtime/OUString.hpp"
#include "runtime/UsrAny.hpp"

#include <cstdint>

struct PropertyChangeEvent : EventObject {
    rtl::OUString PropertyName;
    bool Further = false;
    std::int32_t PropertyHandle = -1;
    UsrAny OldValue;
    UsrAny NewValue;
};
