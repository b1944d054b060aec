/*
 * Answers lock queries from a map of folded lock names, each with the index of the first layer
 * that sets it true, so a query reads no profile. The constructor fills the map through update,
 * which reads one name from the layers again and stores or erases the result. lockedBy then looks
 * up both the key's section and its section/entry under a shared lock.
 */
#include "quellon/settings/DefaultLocks.hpp"

#include "quellon/settings/NameList.hpp"
#include "quellon/settings/ValueText.hpp"

#include "quellon/runtime/CaseFold.hpp"
#include "quellon/runtime/ProfileName.hpp"

#include <algorithm>
#include <mutex>

namespace quellon {

namespace {

/// The folded form of a section's name.
std::string foldedSection(std::string_view section) {
    return CaseFold::lowered(ProfileName::trim(section));
}

} // namespace

DefaultLocks::DefaultLocks(const std::vector<std::unique_ptr<ProfileLayer>>& layers)
    : layers_(layers) {
    for (const std::unique_ptr<ProfileLayer>& layer : layers_) {
        NameList::forEach(layer->entries->readEntryNames(section),
                          [this](std::string_view name) { update(name); });
    }
}

void DefaultLocks::update(std::string_view name) {
    const std::optional<std::size_t> layer = read(name);
    const std::string folded = ProfileName::listenerName(name);
    const std::unique_lock guard(mutex_);
    if (layer) {
        locked_[folded] = *layer;
    } else {
        locked_.erase(folded);
    }
    count_ = locked_.size();
}

std::optional<std::size_t> DefaultLocks::lockedBy(const Key& key) const {
    if (count_ == 0) {
        return std::nullopt;
    }
    // The text built here must match what ProfileName::listenerName gives in update, or find
    // misses the lock.
    std::string folded = foldedSection(key.section());
    const std::shared_lock guard(mutex_);
    const std::optional<std::size_t> whole = find(folded);
    folded += '/';
    folded += CaseFold::lowered(ProfileName::trim(key.entry()));
    const std::optional<std::size_t> one = find(folded);
    // Lower indexes are more important: a section locked by layer 2 and its entry by layer 0 give
    // 0.
    if (whole && one) {
        return std::min(*whole, *one);
    }
    return whole ? whole : one;
}

std::optional<std::size_t> DefaultLocks::read(std::string_view name) const {
    for (std::size_t i = 0; i < layers_.size(); ++i) {
        const std::optional<std::string> text = layers_[i]->text(section, name);
        bool on = false;
        // A false or unparsable value does not end the search: false in layer 0 and true in layer
        // 1 give 1.
        if (text && ValueText::parse(*text, on) == LookupFailure::none && on) {
            return i;
        }
    }
    return std::nullopt;
}

std::optional<std::size_t> DefaultLocks::find(const std::string& folded) const {
    const auto found = locked_.find(folded);
    if (found == locked_.end()) {
        return std::nullopt;
    }
    return found->second;
}

} // namespace quellon
