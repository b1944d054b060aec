// ProfileCheck finds the lines of a ProfileDocument that the document keeps but does not read
// (F4, F6, F7): it walks the document's records in file order, counting lines, and looks into the
// runs of passive lines, which hold every such line, for what each is. Made for one walk over a
// document its owner keeps alive and unchanged meanwhile; not locked (OProfile's owner serialises
// the calls).
#pragma once

#include "quellon/profile/detail/ProfileDocument.hpp"
#include "quellon/runtime/UnreadLine.hpp"

#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vos {

class ProfileCheck {
public:
    /// A walk over document.
    explicit ProfileCheck(const ProfileDocument& document)
        : document_(document) {}
    ProfileCheck(const ProfileCheck&) = delete;
    ProfileCheck& operator=(const ProfileCheck&) = delete;

    /// Every unread line of the document, in file order.
    [[nodiscard]] std::vector<UnreadLine> unreadLines();

private:
    /// Where the walk stands: in a section, before the first header, or below a malformed one.
    enum class Place { beforeFirstHeader, inSection, belowMalformedHeader };

    /// Looks at every line of the passive record.
    void checkRun(std::uint32_t record);
    /// Looks at one line of a passive run.
    void checkLine(std::string_view line);
    /// Reports the trimmed line, which holds an "=", as what keeps it from being read.
    void checkEntryLine(std::string_view trimmed, std::string_view line);
    /// Reports the line now counted as kind.
    void report(UnreadLine::Kind kind);

    const ProfileDocument& document_;
    std::vector<UnreadLine> found_;
    std::uint64_t line_ = 0; // the number of the line looked at
    Place place_ = Place::beforeFirstHeader;
    std::uint32_t section_ = ProfileDocument::NoSection;
    // The line of each read entry that the file repeats, by record.
    std::unordered_map<std::uint32_t, std::uint64_t> repeatedLines_;
};

} // namespace vos
