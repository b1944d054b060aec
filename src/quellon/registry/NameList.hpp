// NameList is one list of section or entry names fetched from a profile cache, kept as the cache
// wrote it: each name ended by a NUL byte. It is owned by the operation that fetched it; the fetch
// holds the registry's mutex for its two cache calls only, and reading the list needs no lock.
#pragma once

#include "quellon/runtime/OMutex.hpp"
#include "quellon/runtime/String.hpp"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

class ProfileCache;

class NameList {
public:
    /// The profile's section names.
    [[nodiscard]] static NameList sections(ProfileCache& cache, vos::OMutex& mutex);
    /// The entry names of one section; none when the profile has no such section.
    [[nodiscard]] static NameList entries(ProfileCache& cache, vos::OMutex& mutex,
                                          const String& section);

    NameList(NameList&&) noexcept = default;
    NameList& operator=(NameList&&) noexcept = default;
    NameList(const NameList&) = delete;
    NameList& operator=(const NameList&) = delete;

    /// The names, each followed by a NUL byte, as one text: the list's own bytes, not a copy.
    [[nodiscard]] String release() &&;

    /// The number of names.
    [[nodiscard]] std::size_t count() const;

    /// Calls visit(std::string_view) for every name, in the cache's order; the views live as long
    /// as the list.
    template <class Visit>
    void forEach(Visit&& visit) const {
        for (std::size_t offset = 0; offset < end_;) {
            const std::string_view name = nameAt(offset);
            visit(name);
            offset += name.size() + 1;
        }
    }

private:
    NameList(std::string bytes, std::size_t end);

    /// Builds a list from a size query and a fill call of the cache, both under the mutex.
    template <class Query>
    static NameList fetch(vos::OMutex& mutex, Query&& query);

    /// The name that starts at offset, cut at the end of the buffer if its NUL is missing.
    [[nodiscard]] std::string_view nameAt(std::size_t offset) const;

    std::string bytes_;   ///< as the cache filled them
    std::size_t end_ = 0; ///< names start only below this offset (the list's closing NUL)
};
