/*
 * Finds differences in two passes of lookups by name: the first walks the new model and looks each
 * entry up in the old one, the second walks the old model for entries the new one lacks. With a=1
 * and b=2 before and a=3 and c=4 after, the list reads a from 1 to 3, c with no old value, b with
 * no new value.
 */
#include "quellon/profile/detail/ProfileDiff.hpp"

#include "quellon/profile/detail/ProfileDocument.hpp"

#include <string_view>

namespace vos {

namespace {

/// Calls visit(section, entry, value) for every entry of document, in file order.
template <typename Visit>
void forEachValue(const ProfileDocument& document, Visit visit) {
    document.forEachSection([&](std::string_view section) {
        document.forEachEntry(section, [&](std::string_view entry) {
            if (const std::optional<std::string_view> value = document.value(section, entry)) {
                visit(section, entry, *value);
            }
        });
    });
}

/// The optional copy of a value found by a lookup.
std::optional<std::string> copyOf(std::optional<std::string_view> value) {
    return value ? std::make_optional(std::string(*value)) : std::nullopt;
}

} // namespace

void ProfileDiff::collect(const ProfileDocument& before, const ProfileDocument& after,
                          std::vector<Change>& changes) {
    forEachValue(after,
                 [&](std::string_view section, std::string_view entry, std::string_view value) {
                     const std::optional<std::string_view> old = before.value(section, entry);
                     // An empty old value is not a missing one: an entry that is new and empty is
                     // still listed as created.
                     if (!old || *old != value) {
                         changes.push_back({std::string(section), std::string(entry), copyOf(old),
                                            std::string(value)});
                     }
                 });
    forEachValue(before, [&](std::string_view section, std::string_view entry,
                             std::string_view value) {
        // Only absence counts here, as the first pass has listed the changed entries.
        if (!after.value(section, entry)) {
            changes.push_back({std::string(section), std::string(entry), std::string(value), {}});
        }
    });
}

} // namespace vos
