// quellon::Delivery says where the callbacks of other processes' changes run (Settings::watch).
// A plain value without locking.
#pragma once

namespace quellon {

/// Where a watch delivers the changes that other processes save.
enum class Delivery {
    /// On the library's watcher thread, as soon as a change is taken in.
    direct,
    /// On the application's thread, in Settings::dispatch(), when Settings::pollDescriptor() is
    /// readable.
    queued,
};

} // namespace quellon
