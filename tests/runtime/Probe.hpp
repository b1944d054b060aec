// Probe is the test object of the runtime tests: a listener (XPropertyChangeListener, so also
// XEventListener) on OWeakObject that counts the live probes and writes what it is told into an
// optional journal. An optional hook runs inside every call it receives, so a test can act during
// a delivery. NoProbeLeft, as a test's first member, checks at the test's end that none is alive.
#pragma once

#include "runtime/OWeakObject.hpp"
#include "runtime/XPropertyChangeListener.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <vector>

class Probe : public XPropertyChangeListener, public usr::OWeakObject {
public:
    explicit Probe(std::string name = "", std::vector<std::string>* journal = nullptr)
        : name_(std::move(name))
        , journal_(journal) {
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

    void disposing(const EventObject& event) override {
        lastSource_ = event.Source;
        record("disposing");
    }
    void propertyChange(const PropertyChangeEvent&) override { record("change"); }

    /// Runs inside each later call, after the call is journaled; what names the call.
    void setHook(std::function<void(const std::string& what)> hook) { hook_ = std::move(hook); }
    [[nodiscard]] const XInterfaceRef& lastSource() const { return lastSource_; }

    /// The number of probes alive in the process.
    static std::atomic<int>& live() {
        static std::atomic<int> count{0};
        return count;
    }

protected:
    ~Probe() override { live().fetch_sub(1); }

private:
    void record(const std::string& what) {
        if (journal_) {
            journal_->push_back(name_ + ":" + what);
        }
        if (hook_) {
            hook_(what);
        }
    }

    std::string name_;
    std::vector<std::string>* journal_;
    std::function<void(const std::string&)> hook_;
    XInterfaceRef lastSource_;
};

using ProbeRef = Reference<XPropertyChangeListener>;

/// A new probe, held by the returned reference; raw points to it for inspection.
inline ProbeRef makeProbe(Probe*& raw, std::string name = "",
                          std::vector<std::string>* journal = nullptr) {
    raw = new Probe(std::move(name), journal);
    return ProbeRef(raw);
}

struct NoProbeLeft {
    NoProbeLeft() = default;
    NoProbeLeft(const NoProbeLeft&) = delete;
    NoProbeLeft& operator=(const NoProbeLeft&) = delete;
    ~NoProbeLeft() { EXPECT_EQ(Probe::live().load(), 0) << "a probe outlived its test"; }
};
