// Probe is the test object of the runtime tests: a listener (XPropertyChangeListener, so also
// XEventListener) on OWeakObject that counts the live probes and records what it was told. An
// optional hook runs inside every call it receives, so a test can act during a delivery.
#pragma once

#include "component/runtime/OWeakObject.hpp"
#include "component/runtime/XPropertyChangeListener.hpp"

#include <atomic>
#include <functional>
#include <string>
#include <vector>

class Probe : public XPropertyChangeListener, public usr::OWeakObject {
public:
    explicit Probe(std::string name = "")
        : name_(std::move(name)) {
        live().fetch_add(1);
    }

    USR_FORWARD_TO_OWEAKOBJECT

    bool queryInterface(Uik uik, XInterfaceRef& out) override {
        if (uik == XPropertyChangeListener_getSmartUik() || uik == XEventListener_getSmartUik()) {
            out = static_cast<XPropertyChangeListener*>(this);
            return true;
        }
        return usr::OWeakObject::queryInterface(uik, out);
    }

    void disposing(const EventObject&) override { record("disposing"); }
    void propertyChange(const PropertyChangeEvent&) override { record("change"); }

    /// Runs inside each later call, after the call is recorded.
    void setHook(std::function<void(Probe&)> hook) { hook_ = std::move(hook); }
    [[nodiscard]] const std::vector<std::string>& calls() const { return calls_; }
    [[nodiscard]] const std::string& name() const { return name_; }

    /// The number of probes alive in the process.
    static std::atomic<int>& live() {
        static std::atomic<int> count{0};
        return count;
    }

protected:
    ~Probe() override { live().fetch_sub(1); }

private:
    void record(const std::string& what) {
        calls_.push_back(what);
        if (hook_) {
            hook_(*this);
        }
    }

    std::string name_;
    std::vector<std::string> calls_;
    std::function<void(Probe&)> hook_;
};

/// A new probe as a listener reference.
inline Reference<XPropertyChangeListener> makeProbe(Probe*& raw, std::string name = "") {
    raw = new Probe(std::move(name));
    return Reference<XPropertyChangeListener>(raw);
}
