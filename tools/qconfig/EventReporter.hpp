// EventReporter is the listener behind --events and watch: it writes one line to its stream for
// every property change event (entry created, changed or removed) and every modify event (a
// watched directory entry changed) that it receives, and flushes the stream after each. It offers
// XEntryChangeListener, so that the events of a section it listens to name their entry. Events
// arrive on the writing thread (for watch, in the dispatch of its own thread); the stream is
// written under the reporter's mutex. Owned by counted references; the stream must outlive it.
#pragma once

#include "quellon/runtime/Implements.hpp"
#include "quellon/runtime/OMutex.hpp"
#include "quellon/runtime/OWeakObject.hpp"
#include "quellon/runtime/XEntryChangeListener.hpp"
#include "quellon/runtime/XModifyListener.hpp"
#include "quellon/runtime/XPropertyChangeListener.hpp"

#include <ostream>
#include <string>
#include <utility>

namespace qconfig {

class EventReporter : public usr::Implements<usr::OWeakObject, XPropertyChangeListener,
                                             XModifyListener, XEntryChangeListener> {
public:
    /// A reporter that begins each line with prefix ("qconfig: " for --events, "" for watch).
    [[nodiscard]] static Reference<EventReporter> create(std::ostream& stream,
                                                         std::string prefix = "qconfig: ");

    /// Answers XEventListener, a base of both listener interfaces, with the property change
    /// side; everything else as the helper does.
    bool queryInterface(Uik uik, XInterfaceRef& out) override;

    /// "event: created NAME = VALUE", "event: changed NAME from OLD to NEW" or
    /// "event: removed NAME (was OLD)", values in double quotes. The values of the mail password
    /// (any spelling PasswordEntry::namesPath accepts) are shown masked: "********", or "" for
    /// none.
    void propertyChange(const PropertyChangeEvent& event) override;
    /// As propertyChange: the event of a section's entry, named SECTION/ENTRY.
    void entryChange(const PropertyChangeEvent& event) override;
    /// "event: modified, a watched directory entry changed (source NAME)".
    void modified(const EventObject& event) override;
    /// Nothing is written: the end of the source is not a change.
    void disposing(const EventObject& event) override;

    [[nodiscard]] XPropertyChangeListenerRef asPropertyChangeListener() {
        return XPropertyChangeListenerRef(static_cast<XPropertyChangeListener*>(this));
    }
    [[nodiscard]] XModifyListenerRef asModifyListener() {
        return XModifyListenerRef(static_cast<XModifyListener*>(this));
    }

private:
    template <class T, class... Arguments>
    friend Reference<T> usr::makeReference(Arguments&&... arguments);

    EventReporter(std::ostream& stream, std::string prefix)
        : stream_(stream)
        , prefix_(std::move(prefix)) {}
    ~EventReporter() override = default;

    /// Writes line and a newline to the stream under the mutex.
    void report(const std::string& line);

    std::ostream& stream_;
    const std::string prefix_;
    vos::OMutex mutex_;
};

} // namespace qconfig
