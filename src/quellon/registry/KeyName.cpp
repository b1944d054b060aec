#include "quellon/registry/KeyName.hpp"

namespace {

/// Splits text at its first '/': the part before it goes to head, the rest to tail. Returns
/// false, with the whole text in head, when there is no '/'.
bool splitFirst(const String& text, String& head, String& tail) {
    const std::size_t slash = text.Search('/');
    if (slash == String::NotFound) {
        head = text;
        return false;
    }
    head = text.Copy(0, slash);
    tail = text.Copy(slash + 1);
    return true;
}

} // namespace

KeyName KeyName::atRoot(const String& name) {
    KeyName parts;
    if (name.IsEmpty()) {
        return parts;
    }
    String rest;
    if (!splitFirst(name, parts.section, rest)) {
        parts.level = Level::Section;
        return parts;
    }
    const bool hasValue = splitFirst(rest, parts.entry, parts.value);
    parts.level = hasValue ? Level::Value : Level::Entry;
    return parts;
}

KeyName KeyName::inSection(const String& name) {
    KeyName parts;
    if (name.IsEmpty()) {
        return parts;
    }
    const bool hasValue = splitFirst(name, parts.entry, parts.value);
    parts.level = hasValue ? Level::Value : Level::Entry;
    return parts;
}

bool KeyName::isUsable(const String& part) {
    return !part.IsEmpty() && part.Search('\0') == String::NotFound;
}
