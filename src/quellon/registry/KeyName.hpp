// KeyName splits a key name given to a root or section key into section, entry and value parts
// and reports how many levels it recognised. A plain value, made and owned by the operation that
// splits the name; it has no lock of its own.
#pragma once

#include "quellon/runtime/String.hpp"

#include <string_view>

class KeyName {
public:
    /// How far a name reaches below the key it is given to. A section key never reports Section:
    /// its first part is already an entry.
    enum class Level { None = 0, Section = 1, Entry = 2, Value = 3 };

    /// The same split as views of the name's bytes, valid while those bytes are.
    struct Parts {
        Level level = Level::None;
        std::string_view section;
        std::string_view entry;
        std::string_view value;
    };

    /// Splits a name relative to the root: the first part is the section, the second the entry,
    /// everything after the second '/' (further '/' included) the value part.
    [[nodiscard]] static KeyName atRoot(const String& name);
    /// The split of atRoot, as views of name.
    [[nodiscard]] static Parts partsAtRoot(std::string_view name);

    /// Splits a name relative to a section key: the first part is the entry, everything after
    /// the first '/' the value part. The section stays empty.
    [[nodiscard]] static KeyName inSection(const String& name);
    /// The split of inSection, as views of name.
    [[nodiscard]] static Parts partsInSection(std::string_view name);

    /// Whether a part can name a section or entry: not empty and free of NUL bytes, which the
    /// profile cannot hold and its text interface would silently cut.
    [[nodiscard]] static bool isUsable(const String& part) { return isUsableText(part.view()); }
    /// The same test for a part viewed where it lies.
    [[nodiscard]] static bool isUsableText(std::string_view part);

    Level level = Level::None;
    String section;
    String entry;
    String value;

private:
    /// The Strings of parts.
    [[nodiscard]] static KeyName copyOf(const Parts& parts);
};
