/*
 * Finds a language name by a linear search through runs of identifiers that lie 0x400 apart. No
 * identifier belongs to two runs, so the order of the table does not matter; a new run has to keep
 * that true.
 */
#include "quellon/config/LanguageNames.hpp"

namespace {

/// Identifiers first, first + 0x400, ... up to last name one language; a single identifier has
/// first == last.
struct IdentifierRun {
    std::uint16_t first;
    std::uint16_t last;
    std::string_view name;
};

constexpr std::uint16_t RunStep = 0x0400;

// A gap between two runs of one language is not covered: 0x2801 lies between the Arabic runs and
// ends up as "english".
constexpr IdentifierRun Runs[] = {
    {0x0009, 0x0009, "english"},    {0x0409, 0x3409, "english"},
    {0x0014, 0x0014, "norwegian"},  {0x0414, 0x0814, "norwegian"},
    {0x0401, 0x2401, "arabic"},     {0x4001, 0x5801, "arabic"},
    {0x0402, 0x0402, "bulgarian"},  {0x0404, 0x0404, "chinese_traditional"},
    {0x0405, 0x0405, "czech"},      {0x0406, 0x0406, "danish"},
    {0x0407, 0x1407, "german"},     {0x0408, 0x0408, "greek"},
    {0x040A, 0x500A, "spanish"},    {0x040B, 0x040B, "finnish"},
    {0x040C, 0x180C, "french"},     {0x040D, 0x040D, "hebrew"},
    {0x040E, 0x040E, "hungarian"},  {0x0410, 0x0810, "italian"},
    {0x0411, 0x0411, "japanese"},   {0x0412, 0x0812, "korean"},
    {0x0413, 0x0813, "dutch"},      {0x0415, 0x0415, "polish"},
    {0x0416, 0x0816, "portuguese"}, {0x0419, 0x0419, "russian"},
    {0x041B, 0x041B, "slovak"},     {0x041D, 0x081D, "swedish"},
    {0x041F, 0x041F, "turkish"},    {0x0804, 0x0804, "chinese_simplified"},
};

/// Whether id is one of the identifiers of the run.
constexpr bool inRun(const IdentifierRun& run, std::uint16_t id) {
    // 0x0C09 is 0x800 past 0x0409 and belongs to that run, while 0x040A is in range but off by 1.
    // The lower bound is needed as well, since a negative multiple of the step also leaves
    // remainder 0.
    return id >= run.first && id <= run.last && (id - run.first) % RunStep == 0;
}

} // namespace

std::string_view LanguageNames::nameOf(std::uint16_t languageId) {
    for (const IdentifierRun& run : Runs) {
        if (inRun(run, languageId)) {
            return run.name;
        }
    }
    return "english";
}
