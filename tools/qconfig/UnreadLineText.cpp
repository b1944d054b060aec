/*
 * Turns the kind of an unread line into a fixed phrase through one switch; only a repeated entry
 * adds names and a line number.
 */
#include "tools/qconfig/UnreadLineText.hpp"

namespace qconfig {

std::string UnreadLineText::of(const UnreadLine& line) {
    switch (line.kind) {
    case UnreadLine::Kind::malformedHeader:
        return "a line beginning with '[' that is no section header; the entries below it, up "
               "to the next header, belong to no section";
    case UnreadLine::Kind::outsideSection:
        return "an entry below a line that is no section header, in no section";
    case UnreadLine::Kind::beforeFirstHeader:
        return "an entry before the first section header, in no section";
    case UnreadLine::Kind::noEquals:
        return "a line without '=', which is no entry";
    case UnreadLine::Kind::unnamedEntry:
        return "an entry without a name before its '='";
    case UnreadLine::Kind::holdsNul:
        return "an entry holding a NUL byte";
    case UnreadLine::Kind::repeatedEntry:
        return "a later copy of " + line.section + "/" + line.entry + ", which is not read (line " +
               std::to_string(line.readLine) + " is)";
    }
    // Reached only by a kind without a case above.
    return "a line that is not read";
}

} // namespace qconfig
