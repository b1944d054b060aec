// DirectoryListener is the modify listener behind Settings::onDirectoryChange: it calls the
// application's callback after each change of a watched directory entry, until it is
// deactivated (CallbackListener). Owned by counted references (its subscription's and the
// manager's listener container's); the active flag is atomic, the callback is set once at
// construction.
#pragma once

#include "quellon/settings/CallbackListener.hpp"

#include "quellon/runtime/XModifyListener.hpp"

#include <functional>

namespace quellon {

/// A modify listener that calls a std::function.
class DirectoryListener : public CallbackListener<std::function<void()>, XModifyListener> {
public:
    /// A new active listener that calls callback.
    [[nodiscard]] static Reference<DirectoryListener> create(Callback callback);

    /// Calls the callback (CallbackListener::call).
    void modified(const EventObject& event) override;

private:
    template <class T, class... Arguments>
    friend Reference<T> usr::makeReference(Arguments&&... arguments);

    using CallbackListener::CallbackListener;
    ~DirectoryListener() override = default;
};

} // namespace quellon
