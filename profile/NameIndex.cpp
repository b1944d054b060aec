#include "profile/NameIndex.hpp"

namespace vos {

void NameIndex::insert(std::uint64_t hash, std::uint32_t value) {
    makeRoom();
    place(Slot{tagOf(hash), value});
    ++count_;
}

void NameIndex::makeRoom() {
    if ((count_ + 1) * 2 > slots_.size()) {
        rehash(slots_.empty() ? 16 : slots_.size() * 2);
    }
}

void NameIndex::erase(std::uint64_t hash, std::uint32_t value) {
    if (slots_.empty()) {
        return;
    }
    std::size_t hole = tagOf(hash) & mask();
    while (slots_[hole].value != value) {
        if (slots_[hole].value == None) {
            return;
        }
        hole = (hole + 1) & mask();
    }
    // Backward-shift deletion: move later members of the probe run into the hole, so that no
    // lookup stops early at it.
    for (std::size_t next = (hole + 1) & mask(); slots_[next].value != None;
         next = (next + 1) & mask()) {
        const std::size_t home = slots_[next].tag & mask();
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
    std::vector<Slot> old(capacity, Slot{0, None});
    old.swap(slots_);
    for (const Slot& slot : old) {
        if (slot.value != None) {
            place(slot);
        }
    }
}

} // namespace vos
