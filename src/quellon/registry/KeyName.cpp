/*
 * Cuts a key name at its first one or two slashes and derives the level from which cuts succeeded.
 * The functions that return Parts do the splitting on views of the caller's bytes; the String
 * versions copy their result, so both forms follow the same rules. An empty name gives Level::None
 * with every part empty.
 */
#include "quellon/registry/KeyName.hpp"

namespace {

/// Splits text at its first '/': the part before it goes to head, the rest to tail. Returns
/// false, with the whole text in head, when there is no '/'.
bool splitFirst(std::string_view text, std::string_view& head, std::string_view& tail) {
    const std::size_t slash = text.find('/');
    if (slash == std::string_view::npos) {
        head = text;
        return false;
    }
    head = text.substr(0, slash);
    tail = text.substr(slash + 1);
    return true;
}

} // namespace

KeyName KeyName::atRoot(const String& name) {
    return copyOf(partsAtRoot(name.view()));
}

KeyName::Parts KeyName::partsAtRoot(std::string_view name) {
    Parts parts;
    if (name.empty()) {
        return parts;
    }
    std::string_view rest;
    // For "a/b/c/d" this leaves section "a" and rest "b/c/d", which the second split turns into
    // entry "b" and value "c/d".
    if (!splitFirst(name, parts.section, rest)) {
        parts.level = Level::Section;
        return parts;
    }
    // The level counts slashes, not filled parts: "a/" is Level::Entry with an empty entry, so a
    // caller must still test the parts with isUsable.
    const bool hasValue = splitFirst(rest, parts.entry, parts.value);
    parts.level = hasValue ? Level::Value : Level::Entry;
    return parts;
}

KeyName KeyName::inSection(const String& name) {
    return copyOf(partsInSection(name.view()));
}

KeyName::Parts KeyName::partsInSection(std::string_view name) {
    Parts parts;
    if (name.empty()) {
        return parts;
    }
    const bool hasValue = splitFirst(name, parts.entry, parts.value);
    parts.level = hasValue ? Level::Value : Level::Entry;
    return parts;
}

bool KeyName::isUsableText(std::string_view part) {
    return !part.empty() && part.find('\0') == std::string_view::npos;
}

KeyName KeyName::copyOf(const Parts& parts) {
    KeyName name;
    name.level = parts.level;
    name.section = String(parts.section);
    name.entry = String(parts.entry);
    name.value = String(parts.value);
    return name;
}
