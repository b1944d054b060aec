// PrefetchQueue lets a parser overlap the memory fetches of a NameIndex with its own work: an item
// that will probe the index is queued right after NameIndex::prefetch() was asked for its slot,
// and is taken back once Fetches such items wait, by which time the slots have arrived. Items that
// need no fetch wait in the queue too, so that all come back in the order they were queued. Owned
// by its parser; not locked.
#pragma once

#include <array>
#include <cstddef>

namespace vos {

template <typename Item, std::size_t Fetches>
class PrefetchQueue {
public:
    PrefetchQueue() = default;
    PrefetchQueue(const PrefetchQueue&) = delete;
    PrefetchQueue& operator=(const PrefetchQueue&) = delete;

    [[nodiscard]] bool empty() const { return count_ == 0; }
    /// The item queued last; the queue must not be empty.
    [[nodiscard]] Item& back() { return items_[count_ - 1]; }
    /// Queues item; fetching tells whether a fetch was started for it. True when the queue is now
    /// full: the caller must drain() it before the next push().
    [[nodiscard]] bool push(const Item& item, bool fetching) {
        items_[count_++] = item;
        fetches_ += fetching ? 1 : 0;
        return fetches_ == Fetches || count_ == items_.size();
    }
    /// Calls take(item) for every item in queue order and empties the queue.
    template <typename Take>
    void drain(Take take) {
        for (std::size_t at = 0; at < count_; ++at) {
            take(items_[at]);
        }
        count_ = 0;
        fetches_ = 0;
    }

private:
    // Room for the fetching items and a run of other items before, between and after them.
    std::array<Item, 2 * Fetches + 1> items_;
    std::size_t count_ = 0;
    std::size_t fetches_ = 0;
};

} // namespace vos
