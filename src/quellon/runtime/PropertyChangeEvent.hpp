/// \file
/// PropertyChangeEvent tells a property change listener which property changed and its old and
/// new values. A plain value record.
#pragma once

#include "quellon/runtime/EventObject.hpp"
#include "quellon/runtime/OUString.hpp"
#include "quellon/runtime/UsrAny.hpp"

#include <cstdint>

/// The event of a created, changed or removed entry, as XPropertyChangeListener receives it:
/// created when OldValue is void, removed when NewValue is void, changed when both hold text
/// (which then differ). Values are whole texts, as stored, variables unresolved. A plain value.
struct PropertyChangeEvent : EventObject {
    /// The section for a listener registered under the section, `section/entry` for one registered
    /// under the entry, spelt as the writer spelt them (blanks included).
    rtl::OUString PropertyName;
    /// Always false.
    bool Further = false;
    /// Always -1.
    std::int32_t PropertyHandle = -1;
    /// The text before the change; void for a created entry.
    UsrAny OldValue;
    /// The text after the change; void for a removed entry.
    UsrAny NewValue;
};
