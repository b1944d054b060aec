/*
 * Looks language identifiers up in one constant table and hands back tags, or takes a language and
 * territory and hands back an identifier. Both directions scan the rows from the top and take the
 * first match, so the order of the rows decides which identifier wins when several share a tag or
 * a language. Lookups go from the specific to the general: a missing sublanguage or territory
 * falls back to the language as a whole, and an unknown language gives nothing.
 */
#include "quellon/platform/LanguageTable.hpp"

#include "quellon/runtime/CaseFold.hpp"

#include <array>

namespace {

// The array's stated size must equal the number of rows written out. If it were larger, the rest
// would be filled with identifier 0 and an empty tag, and a lookup of 0 would then find a row
// instead of nothing.
struct Row {
    std::uint16_t id;
    // Views a string literal, so a tag handed out to a caller stays valid for the whole run.
    std::string_view tag;
};

// Each primary language has a row of its own (identifier below 0x0400, a language subtag only),
// followed by its specific rows, the language's main identifier first.
// clang-format off
constexpr std::array<Row, 171> rows{{
    {0x0001, "ar"}, {0x0401, "ar-SA"}, {0x0801, "ar-IQ"}, {0x0C01, "ar-EG"}, {0x1001, "ar-LY"},
        {0x1401, "ar-DZ"}, {0x1801, "ar-MA"}, {0x1C01, "ar-TN"}, {0x2001, "ar-OM"},
        {0x2401, "ar-YE"}, {0x2801, "ar-SY"}, {0x2C01, "ar-JO"}, {0x3001, "ar-LB"},
        {0x3401, "ar-KW"}, {0x3801, "ar-AE"}, {0x3C01, "ar-BH"}, {0x4001, "ar-QA"},
    {0x0002, "bg"}, {0x0402, "bg-BG"},
    {0x0003, "ca"}, {0x0403, "ca-ES"},
    {0x0004, "zh"}, {0x0804, "zh-CN"}, {0x0404, "zh-TW"}, {0x0C04, "zh-HK"}, {0x1004, "zh-SG"},
        {0x1404, "zh-MO"},
    {0x0005, "cs"}, {0x0405, "cs-CZ"},
    {0x0006, "da"}, {0x0406, "da-DK"},
    {0x0007, "de"}, {0x0407, "de-DE"}, {0x0807, "de-CH"}, {0x0C07, "de-AT"}, {0x1007, "de-LU"},
        {0x1407, "de-LI"},
    {0x0008, "el"}, {0x0408, "el-GR"},
    {0x0009, "en"}, {0x0409, "en-US"}, {0x0809, "en-GB"}, {0x0C09, "en-AU"}, {0x1009, "en-CA"},
        {0x1409, "en-NZ"}, {0x1809, "en-IE"}, {0x1C09, "en-ZA"}, {0x2009, "en-JM"},
        {0x2409, "en-029"}, {0x2809, "en-BZ"}, {0x2C09, "en-TT"}, {0x3009, "en-ZW"},
        {0x3409, "en-PH"}, {0x4009, "en-IN"}, {0x4409, "en-MY"}, {0x4809, "en-SG"},
    {0x000A, "es"}, {0x0C0A, "es-ES"}, {0x040A, "es-ES"}, {0x080A, "es-MX"}, {0x100A, "es-GT"},
        {0x140A, "es-CR"}, {0x180A, "es-PA"}, {0x1C0A, "es-DO"}, {0x200A, "es-VE"},
        {0x240A, "es-CO"}, {0x280A, "es-PE"}, {0x2C0A, "es-AR"}, {0x300A, "es-EC"},
        {0x340A, "es-CL"}, {0x380A, "es-UY"}, {0x3C0A, "es-PY"}, {0x400A, "es-BO"},
        {0x440A, "es-SV"}, {0x480A, "es-HN"}, {0x4C0A, "es-NI"}, {0x500A, "es-PR"},
        {0x540A, "es-US"},
    {0x000B, "fi"}, {0x040B, "fi-FI"},
    {0x000C, "fr"}, {0x040C, "fr-FR"}, {0x080C, "fr-BE"}, {0x0C0C, "fr-CA"}, {0x100C, "fr-CH"},
        {0x140C, "fr-LU"}, {0x180C, "fr-MC"},
    {0x000D, "he"}, {0x040D, "he-IL"},
    {0x000E, "hu"}, {0x040E, "hu-HU"},
    {0x000F, "is"}, {0x040F, "is-IS"},
    {0x0010, "it"}, {0x0410, "it-IT"}, {0x0810, "it-CH"},
    {0x0011, "ja"}, {0x0411, "ja-JP"},
    {0x0012, "ko"}, {0x0412, "ko-KR"}, {0x0812, "ko-KR"},
    {0x0013, "nl"}, {0x0413, "nl-NL"}, {0x0813, "nl-BE"},
    {0x0014, "no"}, {0x0414, "nb-NO"}, {0x0814, "nn-NO"},
    {0x0015, "pl"}, {0x0415, "pl-PL"},
    {0x0016, "pt"}, {0x0416, "pt-BR"}, {0x0816, "pt-PT"},
    {0x0018, "ro"}, {0x0418, "ro-RO"},
    {0x0019, "ru"}, {0x0419, "ru-RU"},
    {0x001A, "hr"}, {0x041A, "hr-HR"},
    {0x001B, "sk"}, {0x041B, "sk-SK"},
    {0x001C, "sq"}, {0x041C, "sq-AL"},
    {0x001D, "sv"}, {0x041D, "sv-SE"}, {0x081D, "sv-FI"},
    {0x001E, "th"}, {0x041E, "th-TH"},
    {0x001F, "tr"}, {0x041F, "tr-TR"},
    {0x0020, "ur"}, {0x0420, "ur-PK"},
    {0x0021, "id"}, {0x0421, "id-ID"},
    {0x0022, "uk"}, {0x0422, "uk-UA"},
    {0x0023, "be"}, {0x0423, "be-BY"},
    {0x0024, "sl"}, {0x0424, "sl-SI"},
    {0x0025, "et"}, {0x0425, "et-EE"},
    {0x0026, "lv"}, {0x0426, "lv-LV"},
    {0x0027, "lt"}, {0x0427, "lt-LT"},
    {0x0029, "fa"}, {0x0429, "fa-IR"},
    {0x002A, "vi"}, {0x042A, "vi-VN"},
    {0x002B, "hy"}, {0x042B, "hy-AM"},
    {0x002D, "eu"}, {0x042D, "eu-ES"},
    {0x002F, "mk"}, {0x042F, "mk-MK"},
    {0x0036, "af"}, {0x0436, "af-ZA"},
    {0x0037, "ka"}, {0x0437, "ka-GE"},
    {0x0038, "fo"}, {0x0438, "fo-FO"},
    {0x0039, "hi"}, {0x0439, "hi-IN"},
    {0x003C, "ga"}, {0x083C, "ga-IE"},
    {0x003E, "ms"}, {0x043E, "ms-MY"},
    {0x0052, "cy"}, {0x0452, "cy-GB"},
    {0x0056, "gl"}, {0x0456, "gl-ES"},
}};
// clang-format on

/// The row whose identifier is id, or null.
const Row* rowOf(std::uint16_t id) {
    // No identifier occurs twice in the table, so the order of the rows does not matter to this
    // search.
    for (const Row& row : rows) {
        if (row.id == id) {
            return &row;
        }
    }
    return nullptr;
}

/// The language subtag of a tag: the text before its first "-".
std::string_view languageOf(std::string_view tag) {
    // For a primary row such as "de", find gives npos and substr then keeps the whole tag.
    return tag.substr(0, tag.find('-'));
}

/// The first row whose tag is language-territory, or null.
const Row* rowOf(std::string_view language, std::string_view territory) {
    // "es-ES" and "ko-KR" each stand in two rows, and the earlier one wins: "es" with "ES" gives
    // 0x0C0A, although 0x040A is named "es-ES" too.
    for (const Row& row : rows) {
        const std::string_view tag = row.tag;
        // The length test must come first: it keeps the index of the "-" and the start of the
        // territory inside the tag. For "de" and "AT" it asks for 2 + 1 + 2 = 5 characters.
        if (tag.size() == language.size() + 1 + territory.size() &&
            CaseFold::equal(tag.substr(0, language.size()), language) &&
            tag[language.size()] == '-' &&
            CaseFold::equal(tag.substr(language.size() + 1), territory)) {
            return &row;
        }
    }
    return nullptr;
}

/// The language's main identifier: the first specific row of that language subtag, else the
/// default sublanguage of a primary language row of that name ("no" gives 0x0414); or null.
std::optional<std::uint16_t> mainIdentifierOf(std::string_view language) {
    for (const Row& row : rows) {
        // An identifier above its own low 10 bits has a sublanguage, which leaves the primary rows
        // out of this pass. "zh" gives 0x0804 because that row stands before 0x0404.
        if (row.id > LanguageTable::primaryOf(row.id) &&
            CaseFold::equal(languageOf(row.tag), language)) {
            return row.id;
        }
    }
    // Reached by "no", whose specific rows are tagged "nb-NO" and "nn-NO". This pass must stay
    // second: "ga" would otherwise give 0x043C, which has no row, instead of 0x083C.
    for (const Row& row : rows) {
        if (row.id == LanguageTable::primaryOf(row.id) && CaseFold::equal(row.tag, language)) {
            // Sets sublanguage 1, so 0x0014 becomes 0x0414; the cast is there because the "or"
            // yields an int.
            return static_cast<std::uint16_t>(row.id | 0x0400);
        }
    }
    return std::nullopt;
}

} // namespace

std::optional<std::string_view> LanguageTable::tagOf(std::uint16_t id) {
    if (const Row* row = rowOf(id)) {
        return row->tag;
    }
    return primaryTagOf(id);
}

std::optional<std::string_view> LanguageTable::primaryTagOf(std::uint16_t id) {
    // Clearing the sublanguage bits turns 0x0C07 into 0x0007, the row of "de". A language added
    // without its primary row would therefore have no answer here.
    if (const Row* row = rowOf(primaryOf(id))) {
        return row->tag;
    }
    return std::nullopt;
}

std::optional<std::uint16_t> LanguageTable::identifierOf(std::string_view language,
                                                         std::string_view territory) {
    if (language.empty()) {
        return std::nullopt;
    }
    if (!territory.empty()) {
        if (const Row* row = rowOf(language, territory)) {
            return row->id;
        }
    }
    // Also serves a territory that no row pairs with the language: "de" with "XX" ends here and
    // gives 0x0407.
    return mainIdentifierOf(language);
}
