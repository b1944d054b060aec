/*
 * Copies the entry names of a layer into a hash set once, at construction, and answers lookups
 * from it alone. Past the size limit the set is dropped, and each lookup then sends the caller to
 * the layer itself.
 */
#include "quellon/settings/LayerIndex.hpp"

#include "quellon/settings/NameList.hpp"

#include "quellon/runtime/CaseFold.hpp"
#include "quellon/runtime/ProfileName.hpp"

namespace quellon {

LayerIndex::LayerIndex(const ProfileLayer& layer) {
    NameList::forEach(layer.entries->readSectionNames(), [&](std::string_view section) {
        NameList::forEach(layer.entries->readEntryNames(section), [&](std::string_view entry) {
            // Once an entry finds the set full, complete_ stays false: 65536 distinct names fit,
            // one more entry gives up.
            if (complete_ && names_.size() < maxEntries) {
                names_.insert(Name{std::string(section), std::string(entry)});
            } else {
                complete_ = false;
            }
        });
    });
    if (!complete_) {
        names_.clear();
    }
}

bool LayerIndex::mayHold(std::string_view section, std::string_view entry) const {
    // An incomplete index must answer true, since false would hide an entry that exists.
    return !complete_ ||
           names_.contains(NameView{ProfileName::trim(section), ProfileName::trim(entry)});
}

std::size_t LayerIndex::Hash::operator()(const NameView& name) const {
    // The section's hash seeds the entry's. Both fold case as Equal does; otherwise equal names
    // could land in different buckets.
    return static_cast<std::size_t>(CaseFold::hash(name.entry, CaseFold::hash(name.section)));
}

bool LayerIndex::Equal::operator()(const NameView& a, const NameView& b) const {
    return CaseFold::equal(a.section, b.section) && CaseFold::equal(a.entry, b.entry);
}

} // namespace quellon
