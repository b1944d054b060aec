/*
 * Turns an event that names only a section into events for its single entries, by comparing two
 * readings of the section. watchSection() stores the first reading, and propertyChange() replaces
 * it with a fresh one each time, so every comparison starts from the state last reported. Names
 * are matched without regard to ASCII case but reported as spelled.
 */
#include "tools/qconfig/WatchReporter.hpp"

#include "runtime/InvalidValueException.hpp"
#include "runtime/TextConversion.hpp"
#include "runtime/UsrAny.hpp"

#include <algorithm>

namespace qconfig {

namespace {

/// The 8-bit form of text.
std::string bytes(const rtl::OUString& text) {
    return OUStringToString(text).str();
}

/// The text with ASCII letters in lower case, as section names are compared.
std::string folded(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](char c) {
        // Only A to Z change, whatever the locale, so the bytes of other UTF-8 characters stay
        // intact.
        return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    });
    return text;
}

/// The value of the entry named in entries, or null.
const std::string* find(const std::vector<std::pair<std::string, std::string>>& entries,
                        const std::string& name) {
    const std::string wanted = folded(name);
    for (const auto& [entry, value] : entries) {
        if (folded(entry) == wanted) {
            return &value;
        }
    }
    // The pointer returned above points into entries, so it holds only while that vector lives
    // unchanged.
    return nullptr;
}

/// An event value: the text, or void.
UsrAny valueOf(const std::string* text) {
    UsrAny value;
    if (text) {
        value.setString(StringToOUString(String(*text)));
    } else {
        // Void means that there is no entry, which keeps it apart from an entry with an empty
        // value.
        value.setVoid();
    }
    return value;
}

} // namespace

Reference<WatchReporter> WatchReporter::create(XRegistryKeyRef root,
                                               Reference<EventReporter> reporter) {
    return usr::makeReference<WatchReporter>(std::move(root), std::move(reporter));
}

void WatchReporter::watchSection(const std::string& section) {
    sections_[folded(section)] = readSection(section);
}

void WatchReporter::propertyChange(const PropertyChangeEvent& event) {
    const std::string name = bytes(event.PropertyName);
    const auto watched = sections_.find(folded(name));
    if (watched == sections_.end()) {
        reporter_->propertyChange(event);
        return;
    }
    // The new reading is complete before the exchange, so if it throws, the old copy stays. With
    // Host=a, Port=25 before and Host=b, User=x now, the loops report Host from a to b, User from
    // void to x, then Port from 25 to void.
    const Entries before = std::exchange(watched->second, readSection(name));
    for (const auto& [entry, value] : watched->second) {
        const std::string* old = find(before, entry);
        if (!old || *old != value) {
            report(name + "/" + entry, old, &value);
        }
    }
    for (const auto& [entry, value] : before) {
        if (!find(watched->second, entry)) {
            report(name + "/" + entry, &value, nullptr);
        }
    }
}

void WatchReporter::disposing(const EventObject&) {}

WatchReporter::Entries WatchReporter::readSection(const std::string& section) const {
    Entries entries;
    const XRegistryKeyRef key = root_->openKey(StringToOUString(String(section)));
    if (!key.is()) {
        // A section that cannot be opened counts as empty, so its former entries are all reported
        // as removed.
        return entries;
    }
    for (const XRegistryKeyRef& entry : key->openKeys()) {
        try {
            const std::string path = bytes(entry->getKeyName());
            // Keeps what follows the last slash: Mail/Host gives Host. Without a slash, rfind
            // gives npos, and adding 1 wraps to 0, which keeps the whole name. Both texts are read
            // before the pair is added, so an exception leaves no half entry.
            entries.emplace_back(path.substr(path.rfind('/') + 1), bytes(entry->getStringValue()));
        } catch (const InvalidValueException&) {
            // Gone since it was listed: not an entry of the section any more.
        }
    }
    return entries;
}

void WatchReporter::report(const std::string& name, const std::string* oldValue,
                           const std::string* newValue) {
    PropertyChangeEvent event;
    event.PropertyName = StringToOUString(String(name));
    event.Further = false;
    event.PropertyHandle = -1;
    event.OldValue = valueOf(oldValue);
    event.NewValue = valueOf(newValue);
    reporter_->propertyChange(event);
}

} // namespace qconfig
