/// \file
/// EventObject is the record every event carries: the object that sends it, or an empty reference.
/// A plain value; it keeps its source alive while it exists.
#pragma once

#include "quellon/runtime/Reference.hpp"

/// The record every event carries: its source. A plain value; it keeps the source alive while it
/// exists.
struct EventObject {
    /// The object that sends the event; empty when the sender names none (the change events of a
    /// configuration manager), the manager itself for modify and disposing events.
    XInterfaceRef Source;
};
