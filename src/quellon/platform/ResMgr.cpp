#include "quellon/platform/ResMgr.hpp"

#include "quellon/platform/LanguageTable.hpp"
#include "quellon/platform/SystemLanguage.hpp"

namespace {

constexpr std::uint16_t NoLanguage = 0x03FF;

/// True for the identifiers that stand for the system's language rather than name one.
bool standsForSystem(std::uint16_t id) {
    return id == NoLanguage || LanguageTable::primaryOf(id) == 0;
}

} // namespace

String ResMgr::GetLang(std::uint16_t& languageId, std::uint16_t priority) {
    if (standsForSystem(languageId)) {
        languageId = GetSystemLanguage();
    }
    switch (priority) {
    case 0:
        return String(LanguageTable::tagOf(languageId).value_or("en-US"));
    case 1:
        return String(LanguageTable::primaryTagOf(languageId).value_or("en"));
    default:
        return String("en-US");
    }
}
