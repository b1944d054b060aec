// RunLines walks the text lines of a run, the text of a ProfileDocument record that holds several
// lines of the file with the line endings between them: each line ends at a CR LF, a lone LF or a
// lone CR, and the last line (which holds no ending of its own: the record keeps it) ends with the
// text. Reads a text its caller owns and keeps alive; not locked, each walk serves one caller.
#pragma once

#include <cstddef>
#include <string_view>

namespace vos {

class RunLines {
public:
    /// One text line of the run: its text and the bytes of its ending inside the run (empty for
    /// the last line). ending follows text in the run's bytes.
    struct Line {
        std::string_view text;
        std::string_view ending;
    };

    /// Walks the lines of run, from its first.
    explicit RunLines(std::string_view run)
        : run_(run) {}

    /// Reads the next line in run order; false after the last. A run always holds at least one
    /// line, empty when the run is; a run that ends with a line ending ends with an empty line.
    [[nodiscard]] bool next(Line& line);

private:
    std::string_view run_;
    std::size_t at_ = 0; // start of the next line; past the run's end after the last
};

} // namespace vos
