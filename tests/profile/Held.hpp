// Held is a recording listener of the tests of ProfileCache filed under one listener interface,
// together with the reference that keeps it alive. Owned by one test; not locked.
#pragma once

#include "quellon/runtime/Reference.hpp"
#include "quellon/runtime/XModifyListener.hpp"
#include "quellon/runtime/XPropertyChangeListener.hpp"
#include "tests/support/RecordingListener.hpp"

#include <string>
#include <vector>

/// A recording listener, filed as an Interface (property change or modify listener), together
/// with the reference that keeps it alive. With a journal shared by several listeners, so that a
/// test sees the order of calls across them, each change is noted there by its property name and
/// each modify event as "modified".
template <class Interface>
struct Held {
    explicit Held(std::vector<std::string>* journal = nullptr)
        : object(new RecordingListener())
        , ref(static_cast<Interface*>(object)) {
        if (journal) {
            object->addHook([journal](const RecordingListener::Call& call) {
                if (call.kind != "disposing") {
                    journal->push_back(call.kind == "change" ? call.property : call.kind);
                }
            });
        }
    }
    RecordingListener* object;
    Reference<Interface> ref;
    RecordingListener* operator->() const { return object; }
};
using HeldChange = Held<XPropertyChangeListener>;
using HeldModify = Held<XModifyListener>;
