// StressListener is a property change and modify listener for the stress test: it counts the
// events it receives, keeps the last new value, notes deliveries on a thread other than its
// owner's, and runs a hook in each delivery so that the test can call back into the registry.
// It counts the live instances. Its counters are atomic and its last value is guarded by its
// own mutex; the hook is set before the listener is registered and never changed.
#pragma once

#include "runtime/OWeakObject.hpp"
#include "runtime/XModifyListener.hpp"
#include "runtime/XPropertyChangeListener.hpp"

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>

class StressListener : public XPropertyChangeListener,
                       public XModifyListener,
                       public usr::OWeakObject {
public:
    /// A listener whose events should all be delivered on the thread owner.
    explicit StressListener(std::thread::id owner = std::thread::id(),
                            std::function<void()> hook = {})
        : owner_(owner)
        , hook_(std::move(hook)) {
        live().fetch_add(1);
    }

    USR_FORWARD_TO_OWEAKOBJECT

    bool queryInterface(Uik uik, XInterfaceRef& out) override {
        if (uik == XPropertyChangeListener::getSmartUik() || uik == XEventListener::getSmartUik()) {
            out = static_cast<XPropertyChangeListener*>(this);
            return true;
        }
        if (uik == XModifyListener::getSmartUik()) {
            out = static_cast<XModifyListener*>(this);
            return true;
        }
        return usr::OWeakObject::queryInterface(uik, out);
    }

    void disposing(const EventObject&) override {}
    void propertyChange(const PropertyChangeEvent& event) override {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            lastValue_ = event.NewValue.getString();
        }
        deliver();
    }
    void modified(const EventObject&) override { deliver(); }

    [[nodiscard]] long events() const { return events_.load(); }
    [[nodiscard]] long foreignDeliveries() const { return foreign_.load(); }
    [[nodiscard]] rtl::OUString lastValue() const {
        const std::lock_guard<std::mutex> lock(mutex_);
        return lastValue_;
    }

    [[nodiscard]] XPropertyChangeListenerRef asPropertyListener() {
        return XPropertyChangeListenerRef(static_cast<XPropertyChangeListener*>(this));
    }
    [[nodiscard]] XModifyListenerRef asModifyListener() {
        return XModifyListenerRef(static_cast<XModifyListener*>(this));
    }

    /// The number of stress listeners alive in the process.
    static std::atomic<int>& live() {
        static std::atomic<int> count{0};
        return count;
    }

protected:
    ~StressListener() override { live().fetch_sub(1); }

private:
    void deliver() {
        events_.fetch_add(1);
        if (owner_ != std::thread::id() && owner_ != std::this_thread::get_id()) {
            foreign_.fetch_add(1);
        }
        if (hook_) {
            hook_();
        }
    }

    const std::thread::id owner_;
    const std::function<void()> hook_;
    std::atomic<long> events_{0};
    std::atomic<long> foreign_{0};
    mutable std::mutex mutex_;
    rtl::OUString lastValue_;
};
