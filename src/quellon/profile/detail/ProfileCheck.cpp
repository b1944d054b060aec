/*
 * Walks a document's records from head_ on and sorts the lines that were not read into kinds. From
 * line to line it carries the line number, the current section and whether the walk is before the
 * first header, in a section or below a malformed header; checkEntryLine() judges an entry line by
 * these. unreadLines() moves its findings out and resets none of this state, so one object serves
 * one call.
 */
#include "quellon/profile/detail/ProfileCheck.hpp"

#include "quellon/profile/detail/ProfileSyntax.hpp"
#include "quellon/profile/detail/RunLines.hpp"
#include "quellon/runtime/ProfileName.hpp"

namespace vos {

std::vector<UnreadLine> ProfileCheck::unreadLines() {
    using Document = ProfileDocument;
    for (std::uint32_t at = document_.head_; at != Document::NoRecord; at = document_.next(at)) {
        const Document::Record record = document_.records_.get(at);
        if (record.kind == Document::Removed) {
            continue;
        }
        if (record.kind == Document::Passive) {
            checkRun(at);
            continue;
        }
        ++line_;
        if (record.kind == Document::Header) {
            place_ = Place::inSection;
            section_ = record.section;
        } else if (document_.isDuplicated(at)) {
            // A read entry stands before its copies, so its line is known by the time
            // checkEntryLine() reports one of them.
            repeatedLines_[at] = line_;
        }
    }
    return std::move(found_);
}

void ProfileCheck::checkRun(std::uint32_t record) {
    RunLines lines(document_.recordText(record));
    for (RunLines::Line line{}; lines.next(line);) {
        ++line_;
        checkLine(line.text);
    }
}

void ProfileCheck::checkLine(std::string_view line) {
    // isRemovedCopy() may set the section it is given to none, so it gets a copy; section_ changes
    // only below, together with place_.
    std::uint32_t owner = section_;
    const std::string_view trimmed = ProfileName::trim(line);
    if (ProfileSyntax::isBlankOrComment(trimmed) || document_.isRemovedCopy(line, owner)) {
        return;
    }
    if (trimmed.front() == '[') {
        // Inside a run, the only valid header is one that repeats the run's own section.
        if (!document_.isOwnHeader(trimmed, section_)) {
            report(UnreadLine::Kind::malformedHeader);
            place_ = Place::belowMalformedHeader;
            section_ = ProfileDocument::NoSection;
        }
        return;
    }
    if (trimmed.find('=') == std::string_view::npos) {
        report(UnreadLine::Kind::noEquals);
        return;
    }
    checkEntryLine(trimmed, line);
}

void ProfileCheck::checkEntryLine(std::string_view trimmed, std::string_view line) {
    std::string_view name;
    // The order of the tests picks the kind when several fit: a line without a name that also
    // holds a NUL is reported as unnamed. What passes them all is reported as a repeat.
    if (!ProfileSyntax::parseEntryName(trimmed, name)) {
        return report(UnreadLine::Kind::unnamedEntry);
    }
    if (line.find('\0') != std::string_view::npos) {
        return report(UnreadLine::Kind::holdsNul);
    }
    if (place_ == Place::beforeFirstHeader) {
        return report(UnreadLine::Kind::beforeFirstHeader);
    }
    if (place_ == Place::belowMalformedHeader) {
        return report(UnreadLine::Kind::outsideSection);
    }
    const std::uint32_t first = document_.findEntry(section_, name);
    report(UnreadLine::Kind::repeatedEntry);
    UnreadLine& copy = found_.back();
    copy.section = document_.sectionName(section_);
    if (first != ProfileDocument::NoRecord) {
        copy.entry = document_.entryNameOf(first);
        copy.readLine = repeatedLines_[first];
    } else {
        copy.entry = name;
    }
}

void ProfileCheck::report(UnreadLine::Kind kind) {
    UnreadLine line;
    line.line = line_;
    line.kind = kind;
    found_.push_back(std::move(line));
}

} // namespace vos
