// WatchReporter is the listener of qconfig's watch. Events of a listener filed under a section
// name carry only the section, so for those it keeps a copy of each watched section's entries and,
// on each event, compares the section's entries with it and hands one event per differing entry,
// named SECTION/ENTRY, to its EventReporter (created and changed entries in file order, then
// removed ones); events filed under SECTION/ENTRY are handed on as they are. Called on the
// thread that delivers (under the registry's mutex, which serialises the calls); the copy is
// made before the watch starts. Owned by counted references.
#pragma once

#include "tools/qconfig/EventReporter.hpp"

#include "runtime/Implements.hpp"
#include "runtime/OWeakObject.hpp"
#include "runtime/XPropertyChangeListener.hpp"
#include "runtime/XRegistryKey.hpp"

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace qconfig {

class WatchReporter : public usr::Implements<usr::OWeakObject, XPropertyChangeListener> {
public:
    /// A listener that reads sections through root and prints through reporter.
    [[nodiscard]] static Reference<WatchReporter> create(XRegistryKeyRef root,
                                                         Reference<EventReporter> reporter);

    /// Copies the entries of the section now, before events for it can arrive.
    void watchSection(const std::string& section);
    void propertyChange(const PropertyChangeEvent& event) override;
    void disposing(const EventObject& event) override;

private:
    template <class T, class... Arguments>
    friend Reference<T> usr::makeReference(Arguments&&... arguments);

    using Entries = std::vector<std::pair<std::string, std::string>>;

    WatchReporter(XRegistryKeyRef root, Reference<EventReporter> reporter)
        : root_(std::move(root))
        , reporter_(std::move(reporter)) {}
    ~WatchReporter() override = default;

    /// The entries of the section in file order, as the profile holds them now.
    [[nodiscard]] Entries readSection(const std::string& section) const;
    /// Hands the reporter an event for the entry; a null value is void.
    void report(const std::string& name, const std::string* oldValue, const std::string* newValue);

    const XRegistryKeyRef root_;
    const Reference<EventReporter> reporter_;
    std::map<std::string, Entries> sections_; // by the section's name in lower case
};

} // namespace qconfig
