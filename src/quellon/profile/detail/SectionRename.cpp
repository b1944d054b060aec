/*
 * Renames a section by editing the serialized text and parsing it again, instead of changing
 * records in place. The text is scanned twice with the same header test, first to learn the new
 * size and then to copy. Both passes must match the same headers, or the buffer size would be
 * wrong.
 */
#include "quellon/profile/detail/SectionRename.hpp"

#include "quellon/profile/detail/LineScanner.hpp"
#include "quellon/profile/detail/ProfileDocument.hpp"
#include "quellon/profile/detail/ProfileSyntax.hpp"
#include "quellon/runtime/CaseFold.hpp"
#include "quellon/runtime/ProfileName.hpp"

#include <cstring>

namespace vos {

bool SectionRename::apply(std::unique_ptr<ProfileDocument>& document, std::string_view oldName,
                          std::string_view newName, std::size_t sizeLimit) {
    // Carries the serialized size into renamed() and the new size back out, which the new document
    // then needs.
    std::size_t size = 0;
    std::unique_ptr<char[]> text = document->serialize(size);
    std::unique_ptr<char[]> result = renamed(text.get(), size, oldName, newName, sizeLimit);
    text.reset();
    if (!result) {
        return false;
    }
    // The old model goes first, so that at most two copies of the text are held at once.
    document.reset();
    document = std::make_unique<ProfileDocument>(std::move(result), size);
    document->markModified();
    return true;
}

bool SectionRename::applies(const ProfileDocument& document, std::string_view oldName,
                            std::string_view newName, bool merge) {
    // A mere change of spelling is accepted before newName is looked up, so that the section
    // cannot stand in its own way.
    return document.hasSection(oldName) &&
           (merge || CaseFold::equal(oldName, newName) || !document.hasSection(newName));
}

std::unique_ptr<char[]> SectionRename::renamed(const char* text, std::size_t& size,
                                               std::string_view oldName, std::string_view newName,
                                               std::size_t sizeLimit) {
    const std::string_view whole(text, size);
    // First the size, so that the new text is written into one buffer of its own.
    std::size_t renamedSize = size;
    {
        LineScanner lines(text, size);
        for (LineScanner::Line line{}; lines.next(line);) {
            const std::string_view name =
                headerName(whole.substr(line.start, line.length), oldName);
            // A line that does not match has an empty name with null data and changes nothing.
            // With 100 bytes and one match, a name of 3 bytes replaced by one of 5 gives 102.
            renamedSize = renamedSize - name.size() + (name.data() ? newName.size() : 0);
        }
    }
    if (renamedSize > sizeLimit) {
        return nullptr;
    }
    // Left uninitialised because the copies below fill all renamedSize bytes.
    auto bytes = std::make_unique_for_overwrite<char[]>(renamedSize == 0 ? 1 : renamedSize);
    char* out = bytes.get();
    std::size_t copied = 0; // bytes of text up to here already in out
    LineScanner lines(text, size);
    for (LineScanner::Line line{}; lines.next(line);) {
        const std::string_view name = headerName(whole.substr(line.start, line.length), oldName);
        if (name.data() == nullptr) {
            continue;
        }
        // The name is a view into text itself, so the pointer difference is its offset. Everything
        // since the last copied byte, including the "[" and any blanks, goes out before newName.
        const auto nameStart = static_cast<std::size_t>(name.data() - text);
        std::memcpy(out, text + copied, nameStart - copied);
        out += nameStart - copied;
        std::memcpy(out, newName.data(), newName.size());
        out += newName.size();
        copied = nameStart + name.size();
    }
    // Copies what follows the last renamed header, or the whole text when none matched.
    std::memcpy(out, text + copied, size - copied);
    // Set only on success, so a refusal for size leaves the caller's value alone.
    size = renamedSize;
    return bytes;
}

std::string_view SectionRename::headerName(std::string_view line, std::string_view oldName) {
    const std::string_view trimmed = ProfileName::trim(line);
    std::string_view name;
    // Emptiness is tested first because front() needs a character; the bracket test then spares
    // most lines the parse.
    if (trimmed.empty() || trimmed.front() != '[' ||
        ProfileSyntax::parseHeader(trimmed, name) != ProfileSyntax::Header::Valid ||
        !CaseFold::equal(name, oldName)) {
        return {};
    }
    return name;
}

} // namespace vos
