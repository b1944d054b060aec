/*
 * Tests the two containers that sort listeners into groups, one by property name and the other by
 * interface identifier. Adding a listener creates its group on demand, and the group then keeps
 * its address through disposal, so a caller can hold the pointer and iterate over it later. The
 * listeners write into a shared journal, which shows who was told and in what order.
 */
#include "quellon/runtime/OInterfaceIteratorHelper.hpp"
#include "quellon/runtime/OMultiTypeInterfaceContainerHelper.hpp"
#include "quellon/runtime/OMutex.hpp"
#include "quellon/runtime/OPropertyListenerContainerHelper.hpp"
#include "quellon/runtime/XModifyListener.hpp"
#include "tests/support/RecordingListener.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Journal = std::vector<std::string>;

/// An event source that is not a listener.
class Plain : public usr::OWeakObject {};

rtl::OUString name(const char* text) {
    return rtl::OUString::createFromAscii(text);
}

class PropertyListenerContainerTest : public testing::Test {
protected:
    NoListenerLeft noListenerLeft_;
    Journal journal_;
    vos::OMutex mutex_;
    // Built with mutex_, so it has to be declared after it.
    usr::OPropertyListenerContainerHelper container_{mutex_};
};

TEST_F(PropertyListenerContainerTest, GroupsExistOnlyOnceSomethingWasFiledUnderTheirName) {
    RecordingListener* raw = nullptr;
    const XPropertyChangeListenerRef probe = makeListener(raw, "p", &journal_);
    EXPECT_EQ(container_.getContainer(name("Directories")), nullptr);
    // No group exists under this name yet, so the removal has nothing to count and returns 0.
    EXPECT_EQ(container_.removeInterface(name("Directories"), probe), 0U);
    EXPECT_EQ(container_.getContainer(name("Directories")), nullptr) << "removal makes no group";

    EXPECT_EQ(container_.addInterface(name("Directories"), probe), 1U);
    usr::OInterfaceContainerHelper* group = container_.getContainer(name("Directories"));
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->getLength(), 1U);
    EXPECT_EQ(container_.getContainer(name("directories")), nullptr) << "names compare exactly";
    // The same listener counts again, as in a single group: the length goes to 2, and one removal
    // brings it back to 1.
    EXPECT_EQ(container_.addInterface(name("Directories"), probe), 2U);
    EXPECT_EQ(container_.removeInterface(name("Directories"), probe), 1U);
}

TEST_F(PropertyListenerContainerTest, GroupPointerStaysValidThroughRemovalAndDisposal) {
    RecordingListener* first = nullptr;
    RecordingListener* second = nullptr;
    const XPropertyChangeListenerRef a = makeListener(first, "a", &journal_);
    const XPropertyChangeListenerRef b = makeListener(second, "b", &journal_);
    container_.addInterface(name("S"), a);
    // "S/e" is a name of its own with its own group. The listener filed here does not count in the
    // group of "S".
    container_.addInterface(name("S/e"), b);
    usr::OInterfaceContainerHelper* group = container_.getContainer(name("S"));
    container_.removeInterface(name("S"), a);
    // The group is empty now but is kept, so a pointer fetched earlier still refers to the group
    // in use.
    EXPECT_EQ(container_.getContainer(name("S")), group);

    const XInterfaceRef source(static_cast<XWeak*>(new Plain));
    // a was removed above and must be registered again, or disposal would have only b to tell.
    container_.addInterface(name("S"), a);
    container_.disposeAndClear(EventObject{source});

    // The expected order depends on the group of "S" being told before the group of "S/e".
    EXPECT_EQ(journal_, (Journal{"a:disposing", "b:disposing"}));
    EXPECT_EQ(first->lastCall().source, source.get());
    EXPECT_EQ(container_.getContainer(name("S")), group) << "disposal empties, never frees";
    EXPECT_EQ(group->getLength(), 0U);
    EXPECT_EQ(container_.getContainer(name("S/e"))->getLength(), 0U);
    container_.addInterface(name("S"), b);
    EXPECT_EQ(group->getLength(), 1U) << "registration works after disposal";
}

TEST_F(PropertyListenerContainerTest, ListenerDisposingTheWholeContainerDuringADelivery) {
    RecordingListener* first = nullptr;
    RecordingListener* second = nullptr;
    const XPropertyChangeListenerRef a = makeListener(first, "a", &journal_);
    const XPropertyChangeListenerRef b = makeListener(second, "b", &journal_);
    container_.addInterface(name("S"), a);
    container_.addInterface(name("S"), b);
    first->addHook([&](const RecordingListener::Call& call) {
        if (call.kind == "change") {
            // Runs while the loop below is inside a's change call. The disposing call that reaches
            // a from here is of another kind, so the hook does not start a second disposal.
            container_.disposeAndClear(EventObject{});
        }
    });
    usr::OInterfaceIteratorHelper iterator(*container_.getContainer(name("S")));
    while (iterator.hasMoreElements()) {
        static_cast<XPropertyChangeListener*>(iterator.next())
            ->propertyChange(PropertyChangeEvent{});
    }
    // b was still waiting for its change when disposal emptied the group, so it hears only
    // disposing.
    EXPECT_EQ(journal_, (Journal{"a:change", "a:disposing", "b:disposing"}));
}

TEST(MultiTypeInterfaceContainerTest, GroupsAreKeptApartByIdentifier) {
    NoListenerLeft noListenerLeft;
    Journal journal;
    vos::OMutex mutex;
    usr::OMultiTypeInterfaceContainerHelper container(mutex);
    RecordingListener* raw = nullptr;
    const XPropertyChangeListenerRef probe = makeListener(raw, "p", &journal);

    // The identifier passed in decides the group, not the type of the reference. This listener is
    // held as an XPropertyChangeListener but filed under XModifyListener, so a lookup under its
    // own interface finds nothing.
    container.addInterface(XModifyListener_getSmartUik(), probe);
    EXPECT_EQ(container.getContainer(XPropertyChangeListener_getSmartUik()), nullptr);
    usr::OInterfaceContainerHelper* group = container.getContainer(XModifyListener_getSmartUik());
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->getLength(), 1U);
    container.disposeAndClear(EventObject{});
    EXPECT_EQ(journal, Journal{"p:disposing"});
    EXPECT_EQ(container.getContainer(XModifyListener_getSmartUik()), group);
    EXPECT_EQ(group->getLength(), 0U);
}

} // namespace
