// KeyArgument is a KEY argument of qconfig taken apart: SECTION/ENTRY, or a SECTION alone where a
// command accepts one. A value type, checked when it is made.
#pragma once

#include <string>

namespace qconfig {

class KeyArgument {
public:
    /// SECTION/ENTRY with both parts non-empty; throws a usage CommandFailure otherwise.
    [[nodiscard]] static KeyArgument entry(const std::string& text);
    /// SECTION/ENTRY as entry() does, or a non-empty SECTION without '/'.
    [[nodiscard]] static KeyArgument entryOrSection(const std::string& text);
    /// A non-empty SECTION without '/'.
    [[nodiscard]] static KeyArgument section(const std::string& text);
    /// The section and entry as named (entry empty for a whole section); either may hold '/'.
    [[nodiscard]] static KeyArgument named(const std::string& section, const std::string& entry);

    [[nodiscard]] const std::string& sectionName() const { return section_; }
    /// The entry name, empty when the key names a whole section.
    [[nodiscard]] const std::string& entryName() const { return entry_; }
    [[nodiscard]] bool isSection() const { return entry_.empty(); }
    /// SECTION/ENTRY, or SECTION, as the registry's key paths spell it (see reachable()).
    [[nodiscard]] std::string path() const;
    /// Whether path() names the key: neither name holds '/'.
    [[nodiscard]] bool reachable() const;

private:
    KeyArgument(std::string section, std::string entry)
        : section_(std::move(section))
        , entry_(std::move(entry)) {}

    std::string section_;
    std::string entry_;
};

} // namespace qconfig
