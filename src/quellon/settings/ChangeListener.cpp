#include "quellon/settings/ChangeListener.hpp"

#include "quellon/runtime/TextConversion.hpp"

#include <optional>
#include <string>
#include <utility>

namespace quellon {

namespace {

/// The 8-bit text of a value, or nothing when it is void.
std::optional<std::string> valueOf(const UsrAny& value) {
    if (value.isVoid()) {
        return std::nullopt;
    }
    return OUStringToUtf8(value.getString());
}

/// The change an event describes: the property name is "section" or "section/entry".
Change changeOf(const PropertyChangeEvent& event) {
    std::string name = OUStringToUtf8(event.PropertyName);
    Change change;
    const std::size_t slash = name.find('/');
    if (slash != std::string::npos) {
        change.entry = name.substr(slash + 1);
        name.resize(slash);
    }
    change.section = std::move(name);
    change.oldValue = valueOf(event.OldValue);
    change.newValue = valueOf(event.NewValue);
    return change;
}

} // namespace

Reference<ChangeListener> ChangeListener::create(Callback callback) {
    return usr::makeReference<ChangeListener>(std::move(callback));
}

void ChangeListener::propertyChange(const PropertyChangeEvent& event) {
    call(changeOf(event));
}

void ChangeListener::entryChange(const PropertyChangeEvent& event) {
    propertyChange(event);
}

} // namespace quellon
