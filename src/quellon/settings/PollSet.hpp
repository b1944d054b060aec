// quellon::PollSet is the one descriptor that a Settings object reading several profiles offers
// for polling: an epoll instance that is readable while any of its profiles' queue descriptors
// is. The Settings object's state owns it; the system makes adding safe from any thread.
#pragma once

namespace quellon {

/// One pollable descriptor over several.
class PollSet {
public:
    /// A new, empty set; throws Error with the cause when the system gives no epoll instance.
    PollSet();
    PollSet(const PollSet&) = delete;
    PollSet& operator=(const PollSet&) = delete;
    /// Closes the descriptor.
    ~PollSet();

    /// Makes the set readable while descriptor is readable; throws Error with the cause.
    void add(int descriptor);
    /// The descriptor to poll for reading.
    [[nodiscard]] int descriptor() const { return descriptor_; }

private:
    const int descriptor_;
};

} // namespace quellon
