// JsonText writes names and values as JSON strings without losing a byte: valid UTF-8 stays as
// it is, and a byte that is not valid UTF-8 (which the interfaces carry as the code point
// U+DC80 + (byte - 0x80)) is written as the escape "\udcXX", the form that surrogate-escaping
// decoders (Python's "surrogateescape") turn back into the byte. No state; any thread.
#pragma once

#include "quellon/runtime/OUString.hpp"

#include <string>

namespace qconfig {

class JsonText {
public:
    JsonText() = delete;

    /// Appends text to out as a JSON string, quotes included: '"', '\\' and the control
    /// characters below U+0020 escaped (\n, \r, \t, \b, \f or \u00XX), a lone surrogate as
    /// \uXXXX, everything else as UTF-8.
    static void appendString(std::string& out, const rtl::OUString& text);
};

} // namespace qconfig
