// RecordingListener is the listener of the tests: a property change and modify listener that
// records every call it receives, counts the live instances, and runs hooks in each call so that a
// test can act during a delivery or note the call in a journal that several listeners share. Its
// own mutex guards the record; hooks are added before the listener is handed to other threads.
// makeListener() and NoListenerLeft complete the family.
#pragma once

#include "quellon/runtime/OWeakObject.hpp"
#include "quellon/runtime/TextConversion.hpp"
#include "quellon/runtime/XModifyListener.hpp"
#include "quellon/runtime/XPropertyChangeListener.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <type_traits>
#include <vector>

class RecordingListener : public XPropertyChangeListener,
                          public XModifyListener,
                          public usr::OWeakObject {
public:
    /// One call: "change", "modified" or "disposing", the event's source as a plain pointer (so
    /// the record keeps nothing alive), the thread that made it and, for changes, the rest of
    /// the event.
    struct Call {
        std::string kind;
        const Usr_XInterface* source = nullptr;
        std::string property;
        UsrAny oldValue;
        UsrAny newValue;
        bool further = false;
        std::int32_t handle = -1;
        std::thread::id thread;
    };
    using Hook = std::function<void(const Call&)>;
    /// What the record keeps: every call, or only the last one (for listeners that hear very
    /// many calls; the counts still cover all of them).
    enum class Keep { EveryCall, LastCall };

    explicit RecordingListener(Keep keep = Keep::EveryCall)
        : keep_(keep) {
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

    void disposing(const EventObject& event) override { record(eventCall("disposing", event)); }
    void propertyChange(const PropertyChangeEvent& event) override {
        record({"change", event.Source.get(), OUStringToString(event.PropertyName).str(),
                event.OldValue, event.NewValue, event.Further, event.PropertyHandle,
                std::this_thread::get_id()});
    }
    void modified(const EventObject& event) override { record(eventCall("modified", event)); }

    /// Adds a hook (taking the Call, or nothing) that runs in each later call, after the call is
    /// recorded and after the hooks added before it, without the record's lock.
    template <typename Function>
    void addHook(Function hook) {
        hooks_.push_back(adapt(std::move(hook)));
    }
    /// Like addHook(), for the calls of one kind only.
    template <typename Function>
    void addHook(std::string kind, Function hook) {
        hooks_.push_back([kind = std::move(kind), run = adapt(std::move(hook))](const Call& call) {
            if (call.kind == kind) {
                run(call);
            }
        });
    }
    /// Removes every hook, so that no later call runs a hook whose captures are gone; only while
    /// no other thread delivers to this listener.
    void clearHooks() { hooks_.clear(); }
    /// Adds a hook that writes label + ":" + kind into journal for each call.
    void addJournal(std::vector<std::string>& journal, const std::string& label) {
        addHook(
            [&journal, label](const Call& call) { journal.push_back(label + ":" + call.kind); });
    }

    [[nodiscard]] std::vector<Call> calls() const {
        const std::lock_guard<std::mutex> lock(mutex_);
        return calls_;
    }
    /// The calls of one kind, in their order.
    [[nodiscard]] std::vector<Call> calls(std::string_view kind) const {
        std::vector<Call> chosen;
        for (const Call& call : calls()) {
            if (call.kind == kind) {
                chosen.push_back(call);
            }
        }
        return chosen;
    }
    /// The kinds of the calls in their order.
    [[nodiscard]] std::vector<std::string> kinds() const {
        std::vector<std::string> kinds;
        for (const Call& call : calls()) {
            kinds.push_back(call.kind);
        }
        return kinds;
    }
    /// The number of change and modify calls so far; constant time.
    [[nodiscard]] std::size_t deliveries() const {
        const std::lock_guard<std::mutex> lock(mutex_);
        return deliveries_;
    }
    /// The last call; there must be one.
    [[nodiscard]] Call lastCall() const {
        const std::lock_guard<std::mutex> lock(mutex_);
        return calls_.back();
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
    /// An event value as text (UTF-8), or nothing when it is void.
    [[nodiscard]] static std::optional<std::string> textOf(const UsrAny& value) {
        if (value.isVoid()) {
            return std::nullopt;
        }
        return OUStringToString(value.getString()).str();
    }

protected:
    ~RecordingListener() override { live().fetch_sub(1); }

private:
    template <typename Function>
    static Hook adapt(Function hook) {
        if constexpr (std::is_invocable_v<Function, const Call&>) {
            return hook;
        } else {
            return [hook = std::move(hook)](const Call&) { hook(); };
        }
    }

    /// The call of an event that carries only its source.
    static Call eventCall(std::string kind, const EventObject& event) {
        return {std::move(kind),           event.Source.get(), {}, {}, {}, false, -1,
                std::this_thread::get_id()};
    }

    void record(const Call& call) {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            deliveries_ += call.kind == "disposing" ? 0 : 1;
            if (keep_ == Keep::LastCall) {
                calls_.clear();
            }
            calls_.push_back(call);
        }
        for (const Hook& hook : hooks_) {
            hook(call);
        }
    }

    const Keep keep_;
    mutable std::mutex mutex_;
    std::vector<Call> calls_;
    std::size_t deliveries_ = 0;
    std::vector<Hook> hooks_;
};

/// A new listener, held by the returned reference; raw points to it for inspection. With a
/// journal, each call is noted there as label + ":" + kind.
inline XPropertyChangeListenerRef makeListener(RecordingListener*& raw,
                                               const std::string& label = "",
                                               std::vector<std::string>* journal = nullptr) {
    raw = new RecordingListener();
    if (journal) {
        raw->addJournal(*journal, label);
    }
    return raw->asPropertyListener();
}

/// As a test's first member, checks at the test's end that no recording listener is alive.
struct NoListenerLeft {
    NoListenerLeft() = default;
    NoListenerLeft(const NoListenerLeft&) = delete;
    NoListenerLeft& operator=(const NoListenerLeft&) = delete;
    ~NoListenerLeft() {
        EXPECT_EQ(RecordingListener::live().load(), 0) << "a listener outlived its test";
    }
};
