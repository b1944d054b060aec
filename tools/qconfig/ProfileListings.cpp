/*
 * Writes each listing while it walks the names, so earlier items are already out when later ones
 * are read. section() and all() share entries(), which prints the members only and leaves the JSON
 * braces to its callers. In JSON, a separator variable changes to a comma after the first item.
 */
#include "tools/qconfig/ProfileListings.hpp"

#include "tools/qconfig/JsonText.hpp"

#include "quellon/runtime/TextConversion.hpp"

namespace qconfig {

void ProfileListings::sections(bool json, char itemEnd) {
    if (!json) {
        forEachSection([&](std::string_view name) { out_ << name << itemEnd; });
        return;
    }
    const char* separator = "[";
    forEachSection([&](std::string_view name) {
        out_ << separator;
        printJson(name);
        separator = ",";
    });
    // A separator that is still "[" means no section was visited, which gives []; sections A and B
    // give ["A","B"].
    out_ << (*separator == '[' ? "[]" : "]") << itemEnd;
}

void ProfileListings::section(const std::string& section, bool json, char itemEnd) {
    if (!json) {
        entries(section, {}, false, itemEnd);
        return;
    }
    out_ << "{";
    printJson(section);
    out_ << ":{";
    entries(section, {}, true, itemEnd);
    out_ << "}}" << itemEnd;
}

void ProfileListings::all(bool json, char itemEnd, const KeyPattern* pattern) {
    const char* separator = "";
    if (json) {
        out_ << "{";
    }
    forEachSection([&](std::string_view name) {
        const std::string section(name);
        // JSON needs this extra pass because a section's name is written before its entries are
        // known to match; text lines carry their own prefix and need none.
        if (json && pattern && !anyMatches(section, *pattern)) {
            return;
        }
        if (json) {
            out_ << separator;
            printJson(section);
            out_ << ":{";
            separator = ",";
        }
        entries(section, section + "/", json, itemEnd, pattern);
        if (json) {
            out_ << "}";
        }
    });
    if (json) {
        out_ << "}" << itemEnd;
    }
}

void ProfileListings::entries(const std::string& section, const std::string& prefix, bool json,
                              char itemEnd, const KeyPattern* pattern) {
    const char* separator = "";
    forEachEntry(section, [&](std::string_view name) {
        if (pattern && !pattern->matches(section + "/" + std::string(name))) {
            return;
        }
        String value;
        if (!text_->readText(section, name, value)) {
            // Leaving before the separator is written keeps a stray comma out of the JSON.
            return; // the entry went away after it was listed: there is nothing to show for it
        }
        if (!json) {
            out_ << prefix << name << '=' << value.view() << itemEnd;
            return;
        }
        out_ << separator;
        printJson(name);
        out_ << ':';
        printJson(value.view());
        separator = ",";
    });
}

bool ProfileListings::anyMatches(const std::string& section, const KeyPattern& pattern) {
    bool found = false;
    forEachEntry(section, [&](std::string_view name) {
        // The walk cannot be stopped early, so after a hit the remaining names are still read but
        // no longer matched.
        found = found || pattern.matches(section + "/" + std::string(name));
    });
    return found;
}

void ProfileListings::printJson(std::string_view text) {
    std::string json;
    JsonText::appendString(json, Utf8ToOUString(text));
    out_ << json;
}

} // namespace qconfig
