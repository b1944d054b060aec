// NameIndex is an open-addressing hash table from a name's hash to a small number (a record or
// a section of a ProfileDocument, which owns the index). It stores no names: find() asks the caller
// to confirm each candidate, so one table serves any kind of key. A slot takes 8 bytes; the table
// is sized to what it holds (not to a power of two), and it comes from zero-filled memory, so
// capacity reserved but never reached costs no resident memory. Not locked; its owner's lock
// applies.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <memory>

namespace vos {

class NameIndex {
public:
    /// The answer of find() when no value matches.
    static constexpr std::uint32_t None = UINT32_MAX;

    NameIndex() = default;

    /// The first value stored under hash that matches accepts(value), or None.
    template <typename Accept>
    [[nodiscard]] std::uint32_t find(std::uint64_t hash, Accept accepts) const {
        if (capacity_ == 0) {
            return None;
        }
        const std::uint32_t tag = tagOf(hash);
        for (std::size_t at = home(tag); slots_[at].stored != Empty; at = after(at)) {
            if (slots_[at].tag == tag && accepts(slots_[at].stored - 1)) {
                return slots_[at].stored - 1;
            }
        }
        return None;
    }

    /// Like find(), but when no value matches, stores value under hash and answers None: one
    /// probe where find() and insert() would take two.
    template <typename Accept>
    std::uint32_t findOrInsert(std::uint64_t hash, std::uint32_t value, Accept accepts) {
        makeRoom();
        const std::uint32_t tag = tagOf(hash);
        std::size_t at = home(tag);
        for (; slots_[at].stored != Empty; at = after(at)) {
            if (slots_[at].tag == tag && accepts(slots_[at].stored - 1)) {
                return slots_[at].stored - 1;
            }
        }
        slots_[at] = Slot{tag, value + 1};
        ++count_;
        return None;
    }

    /// Asks the processor to fetch the slot where a probe for hash starts, so that a later
    /// findOrInsert() or find() of it need not wait for memory.
    void prefetch(std::uint64_t hash) const {
        if (capacity_ != 0) {
            __builtin_prefetch(&slots_[home(tagOf(hash))]);
        }
    }
    /// Grows the table once so that count more values fit without growing it again.
    void reserve(std::size_t count);
    /// Stores value (below None) under hash; the caller makes sure no equal key is stored yet.
    void insert(std::uint64_t hash, std::uint32_t value);
    /// Removes the value stored under hash; nothing when it is not stored.
    void erase(std::uint64_t hash, std::uint32_t value);

private:
    /// One slot: the high half of the hash and the value plus one (0 marks an empty slot, so
    /// that a zero-filled table is empty).
    struct Slot {
        std::uint32_t tag;
        std::uint32_t stored;
    };
    struct FreeSlots {
        void operator()(Slot* slots) const { std::free(slots); }
    };
    static constexpr std::uint32_t Empty = 0;

    [[nodiscard]] static std::uint32_t tagOf(std::uint64_t hash) {
        return static_cast<std::uint32_t>(hash >> 32);
    }
    /// The slot where the probe for tag starts: the tag scaled to the table's size (which stays
    /// far below 2^32 slots: a profile within its size bound holds fewer than 2^31 names).
    [[nodiscard]] std::size_t home(std::uint32_t tag) const {
        return static_cast<std::size_t>((static_cast<std::uint64_t>(tag) * capacity_) >> 32);
    }
    /// The slot after at, wrapping at the end of the table.
    [[nodiscard]] std::size_t after(std::size_t at) const {
        return at + 1 == capacity_ ? 0 : at + 1;
    }
    /// How many slots a probe walks from from to to, wrapping at the end of the table.
    [[nodiscard]] std::size_t distance(std::size_t from, std::size_t to) const {
        return to >= from ? to - from : to + capacity_ - from;
    }
    /// The index of the slot that holds value under hash, or None.
    [[nodiscard]] std::size_t slotOf(std::uint64_t hash, std::uint32_t value) const;
    /// The smallest table size that holds count values at most three quarters full: short
    /// probe runs, while the table stays small enough to stay largely in cache.
    [[nodiscard]] static std::size_t capacityFor(std::size_t count);
    /// Grows the table when one more value would fill more than three quarters of it.
    void makeRoom();
    /// Puts a slot into the table, which has room for it.
    void place(Slot slot);
    /// Rebuilds the table with capacity slots.
    void rehash(std::size_t capacity);

    std::unique_ptr<Slot[], FreeSlots> slots_;
    std::size_t capacity_ = 0;
    std::size_t count_ = 0;
};

} // namespace vos
