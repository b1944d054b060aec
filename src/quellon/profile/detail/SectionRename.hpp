// SectionRename rewrites the text of a profile so that every valid header of one section names
// another: only the name between "[" and "]" changes, and the blanks around it, whatever follows
// the "]" and every other line stay byte for byte. OProfile makes its new model from the result.
// No state; any thread.
#pragma once

#include <cstddef>
#include <memory>
#include <string_view>

namespace vos {

class ProfileDocument;

class SectionRename {
public:
    SectionRename() = delete;

    /// Replaces document by the model of its bytes with section oldName renamed to newName (see
    /// renamed()), marked as differing from the file; false, with document unchanged, when the
    /// result would pass sizeLimit bytes. The caller has checked that the rename may take place.
    /// Costs one pass over the file and a parse of the result.
    [[nodiscard]] static bool apply(std::unique_ptr<ProfileDocument>& document,
                                    std::string_view oldName, std::string_view newName,
                                    std::size_t sizeLimit);
    /// True when the rename of oldName to newName may take place in document: oldName exists,
    /// and newName does not, is oldName in another spelling, or is merged into.
    [[nodiscard]] static bool applies(const ProfileDocument& document, std::string_view oldName,
                                      std::string_view newName, bool merge);

    /// The size bytes of text with oldName (trimmed and storable; ASCII case ignored) replaced by
    /// newName in every valid header of that section; size receives the new size. A byte-order
    /// mark and every line ending stay as they are. Null, with size unchanged, when the new size
    /// would pass sizeLimit.
    [[nodiscard]] static std::unique_ptr<char[]> renamed(const char* text, std::size_t& size,
                                                         std::string_view oldName,
                                                         std::string_view newName,
                                                         std::size_t sizeLimit);

private:
    /// The name in line when line is a valid header of section oldName; an empty view (whose
    /// data is null) otherwise.
    [[nodiscard]] static std::string_view headerName(std::string_view line,
                                                     std::string_view oldName);
};

} // namespace vos
