// NameIndex is an open-addressing hash table from a name's hash to a small number (a record or
// a section of a ProfileDocument, which owns the index). It stores no names: find() asks the caller
// to confirm each candidate, so one table serves any kind of key. A slot takes 6 bytes: the value
// and 16 bits of the hash, which spare nearly every confirmation of a wrong candidate; where the
// rest of a hash is needed (growing the table, closing the gap of a removal) the owner's HashOf
// answers it. The table is sized to what it holds (not to a power of two), and it comes from
// zero-filled memory, so capacity reserved but never reached costs no resident memory. Not
// locked; its owner's lock applies.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>

namespace vos {

class NameIndex {
public:
    /// The answer of find() when no value matches.
    static constexpr std::uint32_t None = UINT32_MAX;

    /// Answers the hash under which a value was stored.
    using HashOf = std::function<std::uint64_t(std::uint32_t)>;

    /// An empty index whose values' hashes hashOf answers.
    explicit NameIndex(HashOf hashOf)
        : hashOf_(std::move(hashOf)) {}
    NameIndex(const NameIndex&) = delete;
    NameIndex& operator=(const NameIndex&) = delete;

    /// The first value stored under hash that matches accepts(value), or None.
    template <typename Accept>
    [[nodiscard]] std::uint32_t find(std::uint64_t hash, Accept accepts) const {
        if (capacity_ == 0) {
            return None;
        }
        const std::uint16_t tag = tagOf(hash);
        for (std::size_t at = home(hash); slots_[at].stored() != Empty; at = after(at)) {
            if (slots_[at].tag == tag && accepts(slots_[at].stored() - 1)) {
                return slots_[at].stored() - 1;
            }
        }
        return None;
    }

    /// Like find(), but when no value matches, stores value under hash and answers None: one
    /// probe where find() and insert() would take two.
    template <typename Accept>
    std::uint32_t findOrInsert(std::uint64_t hash, std::uint32_t value, Accept accepts) {
        makeRoom();
        const std::uint16_t tag = tagOf(hash);
        std::size_t at = home(hash);
        for (; slots_[at].stored() != Empty; at = after(at)) {
            if (slots_[at].tag == tag && accepts(slots_[at].stored() - 1)) {
                return slots_[at].stored() - 1;
            }
        }
        slots_[at] = Slot::of(tag, value + 1);
        ++count_;
        return None;
    }

    /// Asks the processor to fetch the slot where a probe for hash starts, so that a later
    /// findOrInsert() or find() of it need not wait for memory.
    void prefetch(std::uint64_t hash) const {
        if (capacity_ != 0) {
            __builtin_prefetch(&slots_[home(hash)]);
        }
    }
    /// Grows the table once so that count more values fit without growing it again.
    void reserve(std::size_t count);
    /// Stores value (below None) under hash; the caller makes sure no equal key is stored yet.
    void insert(std::uint64_t hash, std::uint32_t value);
    /// Removes the value stored under hash; nothing when it is not stored.
    void erase(std::uint64_t hash, std::uint32_t value);

private:
    /// One slot: 16 bits of the hash and the value plus one in two halves (0 marks an empty
    /// slot, so that a zero-filled table is empty); 2-byte aligned, so 6 bytes.
    struct Slot {
        std::uint16_t tag;
        std::uint16_t low;
        std::uint16_t high;

        [[nodiscard]] std::uint32_t stored() const {
            return static_cast<std::uint32_t>(low) | static_cast<std::uint32_t>(high) << 16;
        }
        [[nodiscard]] static Slot of(std::uint16_t tag, std::uint32_t stored) {
            return Slot{tag, static_cast<std::uint16_t>(stored),
                        static_cast<std::uint16_t>(stored >> 16)};
        }
    };
    struct FreeSlots {
        void operator()(Slot* slots) const { std::free(slots); }
    };
    static constexpr std::uint32_t Empty = 0;

    /// The bits of the hash that a slot keeps: others than those that choose its home.
    [[nodiscard]] static std::uint16_t tagOf(std::uint64_t hash) {
        return static_cast<std::uint16_t>(hash >> 16);
    }
    /// The slot where the probe for hash starts: its high half scaled to the table's size (which
    /// stays far below 2^32 slots: a profile within its size bound holds fewer than 2^31 names).
    [[nodiscard]] std::size_t home(std::uint64_t hash) const {
        return static_cast<std::size_t>(((hash >> 32) * capacity_) >> 32);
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
    /// Grows the table when one more value would fill more than three quarters of it. Inline:
    /// every value stored asks it.
    void makeRoom() {
        if ((count_ + 1) * 4 > capacity_ * 3) {
            grow();
        }
    }
    /// Doubles the table (or makes its first).
    void grow();
    /// Puts a slot, whose probe starts at start, into the table, which has room for it.
    void place(Slot slot, std::size_t start);
    /// Rebuilds the table with capacity slots.
    void rehash(std::size_t capacity);

    HashOf hashOf_;
    std::unique_ptr<Slot[], FreeSlots> slots_;
    std::size_t capacity_ = 0;
    std::size_t count_ = 0;
};

} // namespace vos
