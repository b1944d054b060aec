// quellon::DefaultLocks holds the entries and sections that the defaults profiles beneath a
// user's profile lock, so that the user's profile cannot override them. A defaults profile locks
// in its section "$Locked": an entry "Section/Entry=true" locks that entry, "Section=true" every
// entry of the section (names as the profile matches them; the first '/' parts section from
// entry; a value that is no true boolean locks nothing). The Settings object's state owns it; a
// shared mutex guards the names, and any thread may ask while the watcher thread updates.
#pragma once

#include "quellon/settings/Key.hpp"
#include "quellon/settings/ProfileLayer.hpp"

#include <atomic>
#include <cstddef>
#include <memory>
#include <optional>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace quellon {

/// The locks of the defaults profiles.
class DefaultLocks {
public:
    /// The section of a defaults profile that holds its locks.
    static constexpr std::string_view section = "$Locked";

    /// The locks that layers (the defaults, the most important first) hold now. The layers
    /// must outlive the object.
    explicit DefaultLocks(const std::vector<std::unique_ptr<ProfileLayer>>& layers);
    DefaultLocks(const DefaultLocks&) = delete;
    DefaultLocks& operator=(const DefaultLocks&) = delete;

    /// Reads the lock name again from every layer, after a layer's lock section changed.
    void update(std::string_view name);
    /// The index of the most important layer that locks key (its entry or its section); none
    /// when no layer does.
    [[nodiscard]] std::optional<std::size_t> lockedBy(const Key& key) const;

private:
    /// The most important layer whose lock section holds name as a true boolean.
    [[nodiscard]] std::optional<std::size_t> read(std::string_view name) const;
    /// The layer that locks the folded name, or none; the caller holds mutex_.
    [[nodiscard]] std::optional<std::size_t> find(const std::string& folded) const;

    const std::vector<std::unique_ptr<ProfileLayer>>& layers_;
    mutable std::shared_mutex mutex_;
    std::unordered_map<std::string, std::size_t> locked_;
    /// The size of locked_, read without the mutex so that a profile without locks costs nothing.
    std::atomic<std::size_t> count_{0};
};

} // namespace quellon
