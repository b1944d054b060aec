// The name index keeps every value findable through insertions and removals, also where probe
// runs wrap from the end of the table to its start (the table is not sized to a power of two).
#include "quellon/profile/detail/NameIndex.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

/// A hash whose probe starts at the last slot of a table of any size (high half 0xFFFFFFFF - low)
/// or at the first (high half low).
std::uint64_t hashAtEnd(std::uint32_t low) {
    return std::uint64_t{0xFFFFFFFFu - low} << 32;
}
std::uint64_t hashAtStart(std::uint32_t low) {
    return std::uint64_t{low} << 32;
}

struct Stored {
    std::uint64_t hash;
    std::uint32_t value;
};

/// Values whose probe runs start at the end of the table and wrap into the values that start
/// at its beginning.
std::vector<Stored> wrappingValues() {
    return {{hashAtEnd(0), 0},   {hashAtEnd(1), 1},   {hashAtStart(2), 2}, {hashAtEnd(3), 3},
            {hashAtStart(4), 4}, {hashAtStart(5), 5}, {hashAtEnd(6), 6},   {hashAtStart(7), 7}};
}

/// An index whose values' hashes are those of values (looked up by value).
vos::NameIndex indexOf(const std::vector<Stored>& values) {
    return vos::NameIndex([&values](std::uint32_t value) {
        for (const Stored& stored : values) {
            if (stored.value == value) {
                return stored.hash;
            }
        }
        ADD_FAILURE() << "the index asked for the hash of a value it never held: " << value;
        return std::uint64_t{0};
    });
}

bool holds(const vos::NameIndex& index, const Stored& stored) {
    return index.find(stored.hash, [&](std::uint32_t value) { return value == stored.value; }) ==
           stored.value;
}

TEST(NameIndex, EveryOtherValueStaysFindableAfterARemovalInAWrappingRun) {
    const std::vector<Stored> values = wrappingValues();
    for (std::size_t gone = 0; gone < values.size(); ++gone) {
        SCOPED_TRACE(gone);
        vos::NameIndex index = indexOf(values);
        for (const Stored& stored : values) {
            index.insert(stored.hash, stored.value);
        }
        index.erase(values[gone].hash, values[gone].value);
        for (std::size_t at = 0; at < values.size(); ++at) {
            EXPECT_EQ(holds(index, values[at]), at != gone) << at;
        }
    }
}

TEST(NameIndex, RemovingEveryValueInTurnLeavesTheRestAndThenNothing) {
    const std::vector<Stored> values = wrappingValues();
    vos::NameIndex index = indexOf(values);
    for (const Stored& stored : values) {
        EXPECT_EQ(
            index.findOrInsert(stored.hash, stored.value, [](std::uint32_t) { return false; }),
            vos::NameIndex::None);
    }
    for (std::size_t gone = values.size(); gone-- > 0;) {
        index.erase(values[gone].hash, values[gone].value);
        for (std::size_t at = 0; at < values.size(); ++at) {
            EXPECT_EQ(holds(index, values[at]), at < gone) << gone << " " << at;
        }
    }
}

TEST(NameIndex, GrowsPastItsFirstSizeWithoutLosingValues) {
    std::vector<Stored> values;
    vos::NameIndex index = indexOf(values);
    for (std::uint32_t value = 0; value < 1000; ++value) {
        // Clustered hashes: long runs that wrap at every size the table grows through.
        values.push_back({value % 2 == 0 ? hashAtEnd(value) : hashAtStart(value), value});
        index.insert(values.back().hash, value);
    }
    for (const Stored& stored : values) {
        EXPECT_TRUE(holds(index, stored)) << stored.value;
    }
}

} // namespace
