/*
 * Turns change events into single lines of text on a stream. An event's text is put together
 * first, by helpers that touch no shared state, and then passed to report, the one place that
 * locks the mutex and writes. Passwords are masked while the text is built, so a plain one does
 * not reach the stream.
 */
#include "tools/qconfig/EventReporter.hpp"

#include "quellon/runtime/OGuard.hpp"
#include "quellon/runtime/TextConversion.hpp"
#include "quellon/runtime/XServiceInfo.hpp"
#include "tools/qconfig/PasswordEntry.hpp"

namespace qconfig {

namespace {

/// The value in double quotes, masked when it is a password.
std::string quoted(const UsrAny& value, bool password) {
    const std::string text = OUStringToUtf8(value.getString());
    return '"' + (password ? PasswordEntry::masked(text) : text) + '"';
}

/// What happened to the entry, told by which of the two values the event carries.
std::string describeChange(const PropertyChangeEvent& event) {
    const std::string name = OUStringToUtf8(event.PropertyName);
    const bool password = PasswordEntry::namesPath(name);
    // A void old value means the entry is new, a void new value that it is gone; an empty string
    // is not void and counts as a value.
    if (event.OldValue.isVoid()) {
        return "created " + name + " = " + quoted(event.NewValue, password);
    }
    if (event.NewValue.isVoid()) {
        return "removed " + name + " (was " + quoted(event.OldValue, password) + ")";
    }
    return "changed " + name + " from " + quoted(event.OldValue, password) + " to " +
           quoted(event.NewValue, password);
}

/// The implementation name of the event's source, or "none".
std::string sourceName(const EventObject& event) {
    // The query leaves info empty when the source is missing or does not offer XServiceInfo.
    const XServiceInfoRef info(event.Source, USR_QUERY);
    return info.is() ? OUStringToUtf8(info->getImplementationName()) : std::string("none");
}

} // namespace

Reference<EventReporter> EventReporter::create(std::ostream& stream, std::string prefix) {
    return usr::makeReference<EventReporter>(stream, std::move(prefix));
}

bool EventReporter::queryInterface(Uik uik, XInterfaceRef& out) {
    if (uik == XEventListener::getSmartUik()) {
        // XEventListener is reachable through more than one base, so the cast has to pick one;
        // picking the same one each time keeps the answer stable.
        out = static_cast<XPropertyChangeListener*>(this);
        return true;
    }
    return Implements::queryInterface(uik, out);
}

void EventReporter::propertyChange(const PropertyChangeEvent& event) {
    report("event: " + describeChange(event));
}

void EventReporter::entryChange(const PropertyChangeEvent& event) {
    propertyChange(event);
}

void EventReporter::modified(const EventObject& event) {
    report("event: modified, a watched directory entry changed (source " + sourceName(event) + ")");
}

void EventReporter::disposing(const EventObject&) {}

void EventReporter::report(const std::string& line) {
    // Held across the flush, so lines from different threads do not mix.
    vos::OGuard guard(mutex_);
    stream_ << prefix_ << line << '\n' << std::flush;
}

} // namespace qconfig
