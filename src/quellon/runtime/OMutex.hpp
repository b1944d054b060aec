/// \file
/// vos::OMutex is a re-entrant mutex: the thread that holds it may take it again and must release
/// it as often. getGlobalMutex() is the one process-wide instance, owned by the runtime library.
#pragma once

#include "quellon/runtime/IMutex.hpp"
#include "quellon/runtime/RuntimeApi.hpp"

#include <mutex>

namespace vos {

/// A re-entrant mutex: its holder may take it again and releases it as often.
class QUELLON_RUNTIME_API OMutex : public IMutex {
public:
    OMutex() = default;
    OMutex(const OMutex&) = delete;
    OMutex& operator=(const OMutex&) = delete;
    virtual ~OMutex();

    void acquire() override;
    void release() override;
    [[nodiscard]] bool tryToAcquire() override;

    /// The process-wide re-entrant mutex; the same object in every library of the process.
    [[nodiscard]] static OMutex& getGlobalMutex();

private:
    std::recursive_mutex mutex_;
};

} // namespace vos
