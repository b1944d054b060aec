#include "quellon/profile/detail/NameIndex.hpp"

#include "quellon/profile/detail/HugePages.hpp"

#include <algorithm>
#include <new>

namespace vos {

void NameIndex::insert(std::uint64_t hash, std::uint32_t value) {
    makeRoom();
    place(Slot::of(tagOf(hash), value + 1), home(hash));
    ++count_;
}

void NameIndex::reserve(std::size_t count) {
    const std::size_t capacity = capacityFor(count_ + count);
    if (capacity > capacity_) {
        rehash(capacity);
    }
}

std::size_t NameIndex::capacityFor(std::size_t count) {
    return std::max<std::size_t>(16, (count * 4 + 2) / 3);
}

void NameIndex::grow() {
    rehash(capacity_ == 0 ? 16 : capacity_ * 2);
}

std::size_t NameIndex::slotOf(std::uint64_t hash, std::uint32_t value) const {
    if (capacity_ == 0) {
        return None;
    }
    for (std::size_t at = home(hash); slots_[at].stored() != Empty; at = after(at)) {
        if (slots_[at].stored() == value + 1) {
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
    for (std::size_t next = after(hole); slots_[next].stored() != Empty; next = after(next)) {
        const std::size_t start = home(hashOf_(slots_[next].stored() - 1));
        const bool homeAfterHole = distance(start, next) < distance(hole, next);
        if (!homeAfterHole) {
            slots_[hole] = slots_[next];
            hole = next;
        }
    }
    slots_[hole] = Slot{};
    --count_;
}

void NameIndex::place(Slot slot, std::size_t start) {
    std::size_t at = start;
    while (slots_[at].stored() != Empty) {
        at = after(at);
    }
    slots_[at] = slot;
}

void NameIndex::rehash(std::size_t capacity) {
    // calloc of a large table maps fresh zero pages: only the slots ever written become
    // resident, so a table sized for an estimate that the file does not reach stays cheap.
    std::unique_ptr<Slot[], FreeSlots> fresh(
        static_cast<Slot*>(std::calloc(capacity, sizeof(Slot))));
    if (!fresh) {
        throw std::bad_alloc();
    }
    HugePages::advise(fresh.get(), capacity * sizeof(Slot));
    std::unique_ptr<Slot[], FreeSlots> old = std::move(slots_);
    const std::size_t oldCapacity = capacity_;
    slots_ = std::move(fresh);
    capacity_ = capacity;
    for (std::size_t at = 0; at < oldCapacity; ++at) {
        if (old[at].stored() != Empty) {
            place(old[at], home(hashOf_(old[at].stored() - 1)));
        }
    }
}

} // namespace vos
