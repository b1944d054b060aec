/*
 * Cuts one line off the run per call, with at_ carrying the position between calls.
 */
#include "quellon/profile/detail/RunLines.hpp"

namespace vos {

bool RunLines::next(Line& line) {
    if (at_ > run_.size()) {
        return false;
    }
    const std::size_t end = run_.find_first_of("\r\n", at_);
    if (end == std::string_view::npos) {
        line = Line{run_.substr(at_), {}};
        // A position equal to the size still yields an empty last line, so the finished state lies
        // one beyond.
        at_ = run_.size() + 1;
        return true;
    }
    const std::size_t endingSize = run_.compare(end, 2, "\r\n") == 0 ? 2 : 1;
    line = Line{run_.substr(at_, end - at_), run_.substr(end, endingSize)};
    at_ = end + endingSize;
    return true;
}

} // namespace vos
