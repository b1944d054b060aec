// EventObject is the record every event carries: the object that sends it, or an empty reference.
// A plain value; it keeps its source alive while it exists.
#pragma once

#include "runtime/Reference.hpp"

struct EventObject {
    XInterfaceRef Source;
};
