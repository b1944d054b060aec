/*
 * Checks what a listener group does when its members change while a delivery is running. The
 * fixture registers three recording listeners that write into one shared journal, and deliver()
 * walks the group with an iterator while hooks on the listeners change the group from inside that
 * walk. The tests compare the journal with the expected order of calls, and many deliver a second
 * time to see what state the group was left in. Others cover duplicates, exceptions, disposal,
 * listing and registration from several threads.
 */
#include "quellon/runtime/OInterfaceContainerHelper.hpp"
#include "quellon/runtime/OInterfaceIteratorHelper.hpp"
#include "quellon/runtime/OMutex.hpp"
#include "quellon/runtime/RuntimeException.hpp"
#include "tests/support/RecordingListener.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <latch>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using Journal = std::vector<std::string>;

/// An object that is not a listener: it answers only the runtime's own interfaces.
class Plain : public usr::OWeakObject {};

/// A group with three probes a, b, c registered in that order.
class InterfaceContainerTest : public testing::Test {
protected:
    // The body runs after all members are built, so the address of journal_ can be handed out here
    // although it is declared last.
    InterfaceContainerTest() {
        for (const char* name : {"a", "b", "c"}) {
            RecordingListener* raw = nullptr;
            refs_.push_back(makeListener(raw, name, &journal_));
            probes_.push_back(raw);
            group_->addInterface(refs_.back());
        }
    }

    /// One change event to every listener of the group, as a notifier sends it.
    void deliver() {
        // The iterator works on the members present when it was made. A listener added later waits
        // for the next delivery, while one removed before its turn is skipped.
        usr::OInterfaceIteratorHelper iterator(*group_);
        while (iterator.hasMoreElements()) {
            static_cast<XPropertyChangeListener*>(iterator.next())
                ->propertyChange(PropertyChangeEvent{});
        }
    }

    /// What the next delivery reaches, without its journal lines.
    Journal deliveredNext() {
        journal_.clear();
        deliver();
        // Hands the lines over and leaves the journal empty, so the next comparison starts from
        // nothing.
        return std::exchange(journal_, {});
    }

    // Declared first so that it is destroyed last, after the group and the references below have
    // let go of their listeners.
    NoListenerLeft noListenerLeft_;
    // Must stay above group_, which is built with it and must not outlive it.
    vos::OMutex mutex_;
    // Held by pointer so that a test can destroy the group in the middle of a delivery.
    std::unique_ptr<usr::OInterfaceContainerHelper> group_ =
        std::make_unique<usr::OInterfaceContainerHelper>(mutex_);
    std::vector<XPropertyChangeListenerRef> refs_;
    // These pointers own nothing. An entry is valid only while refs_, the group or a running
    // delivery still holds its listener.
    std::vector<RecordingListener*> probes_;
    Journal journal_;
};

// One change made from inside a delivery: delivered is the journal of that delivery, next the
// journal of the one after it.
struct DuringDelivery {
    const char* what;
    int actor; ///< the probe that acts, when it receives its change event
    // Takes the base fixture because DeliveryChanges is declared only below. The cases cast it
    // back, which is valid because the test passes a DeliveryChanges.
    std::function<void(InterfaceContainerTest&)> act;
    Journal delivered;
    Journal next;
};

// GoogleTest finds this function by argument-dependent lookup and shows the case by its text when
// it prints the parameter.
void PrintTo(const DuringDelivery& c, std::ostream* out) {
    *out << c.what;
}

class DeliveryChanges : public InterfaceContainerTest,
                        public testing::WithParamInterface<DuringDelivery> {
public:
    // Public because the lambdas in the cases are not members and cannot reach the fixture's
    // protected fields.
    usr::OInterfaceContainerHelper& group() { return *group_; }
    const XPropertyChangeListenerRef& ref(int index) {
        return refs_[static_cast<std::size_t>(index)];
    }
    void addLateProbe() {
        RecordingListener* raw = nullptr;
        refs_.push_back(makeListener(raw, "d", &journal_));
        group_->addInterface(refs_.back());
    }
};

TEST_P(DeliveryChanges, ApplyAsTheContainerHeaderSays) {
    const DuringDelivery& c = GetParam();
    bool acted = false;
    // The hook stays installed for the second delivery, which may call the actor again. The acted
    // flag limits the change to one time, so the second journal shows its lasting effect and not a
    // repetition.
    probes_[static_cast<std::size_t>(c.actor)]->addHook([&](const RecordingListener::Call& call) {
        if (call.kind == "change" && !acted) {
            acted = true;
            c.act(*this);
        }
    });
    deliver();
    EXPECT_EQ(journal_, c.delivered) << c.what;
    // Runs after the first delivery has ended, so it sees the group as the change left it.
    EXPECT_EQ(deliveredNext(), c.next) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Listener, DeliveryChanges,
    testing::Values(
        DuringDelivery{"a removes itself",
                       0,
                       [](InterfaceContainerTest& t) {
                           auto& self = static_cast<DeliveryChanges&>(t);
                           self.group().removeInterface(self.ref(0));
                       },
                       {"a:change", "b:change", "c:change"},
                       {"b:change", "c:change"}},
        DuringDelivery{"a removes c, which has not been called yet",
                       0,
                       [](InterfaceContainerTest& t) {
                           // c belongs to the walk but its turn has not come, so the removal takes
                           // effect at once and both journals end with b.
                           auto& self = static_cast<DeliveryChanges&>(t);
                           self.group().removeInterface(self.ref(2));
                       },
                       {"a:change", "b:change"},
                       {"a:change", "b:change"}},
        DuringDelivery{"c removes a, which was already called",
                       2,
                       [](InterfaceContainerTest& t) {
                           auto& self = static_cast<DeliveryChanges&>(t);
                           self.group().removeInterface(self.ref(0));
                       },
                       {"a:change", "b:change", "c:change"},
                       {"b:change", "c:change"}},
        DuringDelivery{
            "b adds d: not called in this delivery",
            1,
            [](InterfaceContainerTest& t) { static_cast<DeliveryChanges&>(t).addLateProbe(); },
            {"a:change", "b:change", "c:change"},
            {"a:change", "b:change", "c:change", "d:change"}},
        DuringDelivery{"a disposes the group: the rest hear only disposing",
                       0,
                       [](InterfaceContainerTest& t) {
                           // The disposing calls run inside a's change call, so they follow
                           // a:change directly. a is still registered and hears disposing too,
                           // while b and c lose their change call. The group is then empty, and so
                           // is the next journal.
                           static_cast<DeliveryChanges&>(t).group().disposeAndClear(EventObject{});
                       },
                       {"a:change", "a:disposing", "b:disposing", "c:disposing"},
                       {}},
        DuringDelivery{"a removes b and adds it again: b moves to the end, after this delivery",
                       0,
                       [](InterfaceContainerTest& t) {
                           auto& self = static_cast<DeliveryChanges&>(t);
                           const XPropertyChangeListenerRef b = self.ref(1);
                           // Adding b again makes a new registration at the end, which the running
                           // walk does not count as its own. This delivery therefore gives a, c
                           // and the next one a, c, b.
                           self.group().removeInterface(b);
                           self.group().addInterface(b);
                       },
                       {"a:change", "c:change"},
                       {"a:change", "c:change", "b:change"}}));

TEST_F(InterfaceContainerTest, RemovedListenerEndsOnlyWhenTheDeliveryLetsGo) {
    probes_[0]->addHook([&](const RecordingListener::Call& call) {
        if (call.kind == "change") {
            group_->removeInterface(refs_[1]);
            refs_[1].clear(); // b now lives only in the delivery's snapshot
        }
    });
    deliver();
    EXPECT_EQ(journal_, (Journal{"a:change", "c:change"}));
    // deliver() has returned and its iterator is gone, and with it the last reference to b. Of the
    // three listeners, a and c remain.
    EXPECT_EQ(RecordingListener::live().load(), 2) << "b ends when the delivery lets it go";
}

TEST_F(InterfaceContainerTest, ListenerPromisedByHasMoreElementsIsHandedOutAfterItsRemoval) {
    // Another thread may remove the listener between the two calls of a delivery loop; the loop
    // must still get the listener it was promised, never a null pointer.
    usr::OInterfaceIteratorHelper iterator(*group_);
    ASSERT_TRUE(iterator.hasMoreElements());
    group_->removeInterface(refs_[0]);
    EXPECT_EQ(iterator.next(), refs_[0].get());
    ASSERT_TRUE(iterator.hasMoreElements());
    // Removing a does not shift the walk: b still comes next and is not skipped.
    EXPECT_EQ(iterator.next(), refs_[1].get());
}

TEST_F(InterfaceContainerTest, ListenerDestroyingTheContainerDuringDeliveryIsSafe) {
    probes_[1]->addHook([&](const RecordingListener::Call& call) {
        if (call.kind == "change") {
            // Destroys the group while deliver() is still walking it. Unlike disposal, this does
            // not cancel the remaining calls: c still gets its change, so the iterator must not
            // need the container object any more.
            group_.reset();
        }
    });
    deliver();
    EXPECT_EQ(journal_, (Journal{"a:change", "b:change", "c:change"}));
}

TEST_F(InterfaceContainerTest, ListenerRegisteredTwiceIsCalledTwiceAndRemovedOnceAtATime) {
    // addInterface returns the new number of registrations, here 3 + 1 = 4, and does not merge
    // duplicates.
    EXPECT_EQ(group_->addInterface(refs_[0]), 4U);
    EXPECT_EQ(deliveredNext(), (Journal{"a:change", "b:change", "c:change", "a:change"}));
    // Removal takes the earliest matching registration: a, b, c, a becomes b, c, a, so the later
    // entry keeps its place at the end.
    EXPECT_EQ(group_->removeInterface(refs_[0]), 3U);
    EXPECT_EQ(deliveredNext(), (Journal{"b:change", "c:change", "a:change"}));
    EXPECT_EQ(group_->removeInterface(refs_[0]), 2U);
    // Both registrations of a are gone by now, so the call changes nothing and returns the current
    // count.
    EXPECT_EQ(group_->removeInterface(refs_[0]), 2U) << "removing what is not there";
    EXPECT_EQ(group_->addInterface(XInterfaceRef()), 2U) << "an empty reference is ignored";
}

TEST_F(InterfaceContainerTest, ExceptionFromAListenerEndsTheDeliveryAndLeavesTheGroupIntact) {
    probes_[1]->addHook([](const RecordingListener::Call& call) {
        if (call.kind == "change") {
            throw RuntimeException();
        }
    });
    // The exception leaves the loop in deliver(), so c is not called in this round. All three
    // registrations stay.
    EXPECT_THROW(deliver(), RuntimeException);
    EXPECT_EQ(journal_, (Journal{"a:change", "b:change"}));
    EXPECT_EQ(group_->getLength(), 3U);
}

TEST_F(InterfaceContainerTest, DisposeAndClearTellsEveryListenerAndEmptiesTheGroup) {
    const XInterfaceRef plain(static_cast<XWeak*>(new Plain));
    group_->addInterface(plain);
    // A separate object serves as the source, so the check below can tell that the caller's event
    // reaches the listeners with its source intact.
    const XInterfaceRef source(static_cast<XWeak*>(new Plain));

    group_->disposeAndClear(EventObject{source});

    EXPECT_EQ(journal_, (Journal{"a:disposing", "b:disposing", "c:disposing"}))
        << "an object without XEventListener is dropped without a call";
    for (RecordingListener* probe : probes_) {
        EXPECT_EQ(probe->lastCall().source, source.get());
    }
    EXPECT_EQ(group_->getLength(), 0U);
    EXPECT_EQ(deliveredNext(), Journal{});
    group_->addInterface(refs_[2]);
    EXPECT_EQ(deliveredNext(), Journal{"c:change"}) << "the group stays usable";
}

TEST_F(InterfaceContainerTest, DisposingThatThrowsStillReachesEveryoneAndThenPasses) {
    probes_[0]->addHook([](const RecordingListener::Call& call) {
        if (call.kind == "disposing") {
            throw RuntimeException();
        }
    });
    // a is told first and throws, yet b and c must still be told and the group emptied before the
    // exception reaches the caller.
    EXPECT_THROW(group_->disposeAndClear(EventObject{}), RuntimeException);
    EXPECT_EQ(journal_, (Journal{"a:disposing", "b:disposing", "c:disposing"}));
    EXPECT_EQ(group_->getLength(), 0U);
}

TEST_F(InterfaceContainerTest, GetElementsListsTheRegistrationsInDeliveryOrder) {
    // Taking out the middle entry shows that the others close up in their old order: a at index 0
    // and c at index 1.
    group_->removeInterface(refs_[1]);
    const Sequence<XInterfaceRef> elements = group_->getElements();
    ASSERT_EQ(elements.getLen(), 2U);
    EXPECT_EQ(elements[0], XInterfaceRef(refs_[0]));
    EXPECT_EQ(elements[1], XInterfaceRef(refs_[2]));
}

// Threads register and remove while another delivers; ThreadSanitizer watches the group.
TEST_F(InterfaceContainerTest, ConcurrentChangesDuringDeliveries) {
    constexpr int kRounds = 200;
    // Three parties wait here, the two threads and the test itself, so none starts its rounds
    // before the others are ready.
    std::latch start(3);
    auto churn = [&](std::size_t index) {
        start.arrive_and_wait();
        for (int round = 0; round < kRounds; ++round) {
            // Each round adds one registration and removes one, which is why the length must be 3
            // again after both threads have been joined.
            group_->addInterface(refs_[index]);
            group_->removeInterface(refs_[index]);
        }
    };
    std::thread first(churn, 1);
    std::thread second(churn, 2);
    start.arrive_and_wait();
    std::size_t calls = 0;
    for (int round = 0; round < kRounds; ++round) {
        usr::OInterfaceIteratorHelper iterator(*group_);
        // Calls next() without hasMoreElements(). The null pointer it returns at the end closes
        // the loop.
        while (Usr_XInterface* listener = iterator.next()) {
            EXPECT_NE(listener, nullptr);
            ++calls;
        }
    }
    first.join();
    second.join();
    // a is never removed, so each of the 200 walks calls at least one listener. b and c may be
    // registered once or twice at any moment, so only this lower bound is certain.
    EXPECT_GE(calls, static_cast<std::size_t>(kRounds)) << "a is always registered";
    EXPECT_EQ(group_->getLength(), 3U);
}

} // namespace
