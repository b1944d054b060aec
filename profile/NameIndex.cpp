/*
 * Keeps values in an open-addressed table with linear probing, where a slot whose value is None is
 * free. Insertion makes room first and then places the slot, while rehinting and erasing find
 * theirs by hash and value together. Growth keeps at least a quarter of the slots free, which ends
 * every probe loop.
 */
#include "profile/NameIndex.hpp"

#include "profile/HugePages.hpp"

namespace vos {

// Does not look for an equal pair first, so inserting one twice stores it twice.
void NameIndex::insert(std::uint64_t hash, std::uint32_t value, std::uint64_t hint) {
    makeRoom();
    place(Slot{tagOf(hash), value, hint});
    ++count_;
}

void NameIndex::rehint(std::uint64_t hash, std::uint32_t value, std::uint64_t hint) {
    const std::size_t at = slotOf(hash, value);
    if (at != None) {
        slots_[at].hint = hint;
    }
}

void NameIndex::reserve(std::size_t count) {
    const std::size_t capacity = capacityFor(count_ + count);
    if (capacity > slots_.size()) {
        rehash(capacity);
    }
}

std::size_t NameIndex::capacityFor(std::size_t count) {
    std::size_t capacity = 16;
    // Stops at three quarters full: 12 values fit 16 slots (48 < 48 fails), 13 need 32.
    while (capacity * 3 < count * 4) {
        capacity *= 2;
    }
    return capacity;
}

void NameIndex::makeRoom() {
    if ((count_ + 1) * 4 > slots_.size() * 3) {
        rehash(slots_.empty() ? 16 : slots_.size() * 2);
    }
}

std::size_t NameIndex::slotOf(std::uint64_t hash, std::uint32_t value) const {
    if (slots_.empty()) {
        return None;
    }
    for (std::size_t at = tagOf(hash) & mask(); slots_[at].value != None; at = (at + 1) & mask()) {
        if (slots_[at].value == value) {
            return at;
        }
    }
    return None;
}

void NameIndex::erase(std::uint64_t hash, std::uint32_t value) {
    std::size_t hole = slotOf(hash, value);
    if (hole == None) {
        return;
    }
    // Backward-shift deletion: move later members of the probe run into the hole, so that no
    // lookup stops early at it.
    for (std::size_t next = (hole + 1) & mask(); slots_[next].value != None;
         next = (next + 1) & mask()) {
        const std::size_t home = slots_[next].tag & mask();
        // True when the member's home lies past the hole, where moving it back would hide it from
        // lookups. With hole 3 and next 5, home 4 stays (1 < 2) and home 3 moves.
        const bool homeAfterHole = ((next - home) & mask()) < ((next - hole) & mask());
        if (!homeAfterHole) {
            slots_[hole] = slots_[next];
            hole = next;
        }
    }
    slots_[hole].value = None;
    --count_;
}

void NameIndex::place(Slot slot) {
    std::size_t at = slot.tag & mask();
    while (slots_[at].value != None) {
        at = (at + 1) & mask();
    }
    slots_[at] = slot;
}

void NameIndex::rehash(std::size_t capacity) {
    std::vector<Slot> old;
    old.reserve(capacity);
    // Comes before assign, which first writes the reserved memory.
    HugePages::advise(old.data(), capacity * sizeof(Slot));
    old.assign(capacity, Slot{0, None, 0});
    old.swap(slots_);
    for (const Slot& slot : old) {
        if (slot.value != None) {
            place(slot);
        }
    }
}

} // namespace vos
