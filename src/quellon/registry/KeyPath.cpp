/*
 * Converts a name to bytes that this object owns, then splits them with KeyName from the chosen
 * start.
 */
#include "quellon/registry/KeyPath.hpp"

#include "quellon/runtime/TextAppend.hpp"
#include "quellon/runtime/TextConversion.hpp"

KeyPath::KeyPath(const rtl::OUString& name, Start start) {
    const std::string_view text = convert(name);
    parts_ = start == Start::root ? KeyName::partsAtRoot(text) : KeyName::partsInSection(text);
}

std::string_view KeyPath::convert(const rtl::OUString& name) {
    const std::u16string_view units = name.view();
    // The length test must come first, since narrowAscii is given no limit for the buffer; exactly
    // 192 units still fit.
    if (units.size() <= InlineSize && narrowAscii(units, inline_.data())) {
        return std::string_view(inline_.data(), units.size());
    }
    converted_ = OUStringToString(name);
    return converted_.view();
}
