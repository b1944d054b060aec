#include "tools/qconfig/StopSignals.hpp"

#include <ctime>
#include <pthread.h>
#include <sys/signalfd.h>
#include <unistd.h>

namespace qconfig {

namespace {

/// The set of the signals named.
template <typename... Signals>
sigset_t setOf(Signals... signals) {
    sigset_t set;
    sigemptyset(&set);
    (sigaddset(&set, signals), ...);
    return set;
}

} // namespace

StopSignals::StopSignals() {
    const sigset_t blocked = setOf(SIGINT, SIGTERM, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &blocked, &former_);
    const sigset_t stops = setOf(SIGINT, SIGTERM);
    descriptor_ = signalfd(-1, &stops, SFD_CLOEXEC | SFD_NONBLOCK);
}

StopSignals::~StopSignals() {
    if (descriptor_ >= 0) {
        ::close(descriptor_);
    }
    // Pending signals would act once unblocked: the stop that ended the wait, or a SIGPIPE.
    const sigset_t pending = setOf(SIGINT, SIGTERM, SIGPIPE);
    const timespec now{0, 0};
    while (sigtimedwait(&pending, nullptr, &now) > 0) {
    }
    pthread_sigmask(SIG_SETMASK, &former_, nullptr);
}

} // namespace qconfig
