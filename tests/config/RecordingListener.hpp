// RecordingListener is the listener of the configuration tests: a property change and modify
// listener that records every call it receives, counts the live instances, and can run a hook in
// each call so a test can act during a delivery. Its own mutex guards the record.
#pragma once

#include "runtime/OWeakObject.hpp"
#include "runtime/TextConversion.hpp"
#include "runtime/XModifyListener.hpp"
#include "runtime/XPropertyChangeListener.hpp"

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

class RecordingListener : public XPropertyChangeListener,
                          public XModifyListener,
                          public usr::OWeakObject {
public:
    /// One call: "change", "modified" or "disposing", the event's source as a plain pointer (so
    /// the record keeps nothing alive) and, for changes, the property and the values.
    struct Call {
        std::string kind;
        const Usr_XInterface* source = nullptr;
        std::string property;
        UsrAny oldValue;
        UsrAny newValue;
    };

    RecordingListener() { live().fetch_add(1); }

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

    void disposing(const EventObject& event) override {
        record({"disposing", event.Source.get(), {}, {}, {}});
    }
    void propertyChange(const PropertyChangeEvent& event) override {
        record({"change", event.Source.get(), OUStringToString(event.PropertyName).str(),
                event.OldValue, event.NewValue});
    }
    void modified(const EventObject& event) override {
        record({"modified", event.Source.get(), {}, {}, {}});
    }

    /// Runs in each later call, after the call is recorded and without the record's lock.
    void setHook(std::function<void()> hook) { hook_ = std::move(hook); }

    [[nodiscard]] std::vector<Call> calls() const {
        const std::lock_guard<std::mutex> lock(mutex_);
        return calls_;
    }
    /// The kinds of the calls in their order.
    [[nodiscard]] std::vector<std::string> kinds() const {
        std::vector<std::string> kinds;
        for (const Call& call : calls()) {
            kinds.push_back(call.kind);
        }
        return kinds;
    }

    /// This listener as a property change listener and as a modify listener.
    [[nodiscard]] XPropertyChangeListenerRef asPropertyListener() {
        return XPropertyChangeListenerRef(static_cast<XPropertyChangeListener*>(this));
    }
    [[nodiscard]] XModifyListenerRef asModifyListener() {
        return XModifyListenerRef(static_cast<XModifyListener*>(this));
    }

    /// The number of recording listeners alive in the process.
    static std::atomic<int>& live() {
        static std::atomic<int> count{0};
        return count;
    }

protected:
    ~RecordingListener() override { live().fetch_sub(1); }

private:
    void record(Call call) {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            calls_.push_back(std::move(call));
        }
        if (hook_) {
            hook_();
        }
    }

    mutable std::mutex mutex_;
    std::vector<Call> calls_;
    std::function<void()> hook_;
};
