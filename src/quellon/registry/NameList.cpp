/*
 * Fetches a NUL-separated list of names from the cache by asking for its size, then filling a
 * buffer of that size. Walking the list afterwards touches only the copied bytes, so the names
 * stay as they were at the fetch, whatever happens to the profile later.
 */
#include "quellon/registry/NameList.hpp"

#include "quellon/profile/ProfileCache.hpp"
#include "quellon/runtime/OGuard.hpp"

#include <cstring>

NameList::NameList(std::string bytes, std::size_t end)
    : bytes_(std::move(bytes))
    , end_(end) {}

template <class Query>
NameList NameList::fetch(vos::OMutex& mutex, Query&& query) {
    // One hold spans both queries, so a change by another holder of the mutex cannot make the
    // measured size stale before the fill.
    vos::OGuard guard(mutex);
    const std::uint32_t needed = query(nullptr, 0);
    if (needed < 1) {
        return NameList(std::string(), 0);
    }
    std::string bytes(needed, '\0');
    const std::uint32_t used = query(bytes.data(), needed);
    // The closing NUL starts no name; a length beyond the buffer is cut to it.
    const std::size_t filled = used < needed ? used : needed;
    // For names "ab" and "c" stored as "ab", NUL, "c", NUL, NUL, used is 6 and end_ becomes 5: the
    // walk visits offsets 0 and 3, then stops.
    return NameList(std::move(bytes), filled > 0 ? filled - 1 : 0);
}

NameList NameList::sections(ProfileCache& cache, vos::OMutex& mutex) {
    return fetch(mutex, [&cache](char* buffer, std::uint32_t size) {
        return cache.getSections(nullptr, buffer, size);
    });
}

NameList NameList::entries(ProfileCache& cache, vos::OMutex& mutex, const String& section) {
    return fetch(mutex, [&cache, &section](char* buffer, std::uint32_t size) {
        return cache.getSectionEntries(section.GetBuffer(), buffer, size);
    });
}

String NameList::release() && {
    // Drops the closing NUL and any unused tail, but keeps the NUL after the last name.
    bytes_.resize(end_);
    return String(std::move(bytes_));
}

std::size_t NameList::count() const {
    std::size_t names = 0;
    forEach([&names](std::string_view) { ++names; });
    return names;
}

// The search is bounded by the whole buffer, not by end_, and offset must lie below end_, as
// forEach ensures.
std::string_view NameList::nameAt(std::size_t offset) const {
    const char* start = bytes_.data() + offset;
    const void* nul = std::memchr(start, '\0', bytes_.size() - offset);
    const std::size_t length = nul ? static_cast<std::size_t>(static_cast<const char*>(nul) - start)
                                   : bytes_.size() - offset;
    return std::string_view(start, length);
}
