/*
 * Checks how counted references change an object's count when they are copied, widened, moved,
 * assigned, queried and cleared. Most tests keep a raw pointer beside the references, because it
 * reads the count without adding to it; it may be used only while some reference still holds the
 * object. Deletion shows in the number of live RecordingListener objects. The last test counts
 * destructor runs instead.
 */
#include "quellon/runtime/InterfaceReferences.hpp"
#include "quellon/runtime/OWeakObject.hpp"
#include "quellon/runtime/XServiceInfo.hpp"
#include "tests/support/RecordingListener.hpp"

#include <gtest/gtest.h>

namespace {

class ReferenceTest : public testing::Test {
protected:
    NoListenerLeft noListenerLeft_;
};

TEST_F(ReferenceTest, CopiesCountAndTheLastEndDeletes) {
    RecordingListener* raw = nullptr;
    {
        const Reference<XPropertyChangeListener> first = makeListener(raw);
        EXPECT_EQ(raw->getRefCount(), 1U);
        {
            // The copy raises the count from 1 to 2 and the conversion to XInterfaceRef to 3.
            // Clearing widened gives 2, and the end of this block drops copy and gives 1.
            const Reference<XPropertyChangeListener> copy = first;
            XInterfaceRef widened = copy;
            EXPECT_EQ(raw->getRefCount(), 3U);
            widened.clear();
            EXPECT_FALSE(widened.is());
            EXPECT_EQ(raw->getRefCount(), 2U);
        }
        EXPECT_EQ(raw->getRefCount(), 1U);
        EXPECT_EQ(RecordingListener::live().load(), 1);
    }
    EXPECT_EQ(RecordingListener::live().load(), 0);
}

TEST_F(ReferenceTest, MoveAndSelfAssignmentKeepTheCountRight) {
    RecordingListener* raw = nullptr;
    Reference<XPropertyChangeListener> first = makeListener(raw);
    Reference<XPropertyChangeListener> second = std::move(first);
    EXPECT_FALSE(first.is());
    EXPECT_EQ(raw->getRefCount(), 1U);
    // Self-assignment with a count of 1 is the risky case: releasing the old pointer before taking
    // the new one would reach 0 and delete the object.
    auto& alias = second;
    second = alias;
    EXPECT_EQ(raw->getRefCount(), 1U);
    second = raw; // assignment from the pointer it already holds
    EXPECT_EQ(raw->getRefCount(), 1U);
    second = nullptr;
    EXPECT_EQ(RecordingListener::live().load(), 0);
}

TEST_F(ReferenceTest, QueryGivesTheInterfaceOrAnEmptyReference) {
    RecordingListener* raw = nullptr;
    const Reference<XPropertyChangeListener> probe = makeListener(raw);
    const XInterfaceRef object = probe;

    const XEventListenerRef listener(object, USR_QUERY);
    ASSERT_TRUE(listener.is());
    EXPECT_EQ(static_cast<Usr_XInterface*>(listener.get()), object.get());

    const XServiceInfoRef missing(object, USR_QUERY);
    EXPECT_FALSE(missing.is());
    EXPECT_FALSE(XServiceInfoRef(XInterfaceRef(), USR_QUERY).is());
    // The three counts belong to probe, object and listener.
    EXPECT_EQ(raw->getRefCount(), 3U) << "a failed query must not keep a count";
}

TEST_F(ReferenceTest, WeakObjectAnswersTheRuntimeInterfaces) {
    RecordingListener* raw = nullptr;
    const XInterfaceRef object = makeListener(raw);
    XInterfaceRef out;
    EXPECT_TRUE(raw->queryInterface(Usr_XInterface_getSmartUik(), out));
    EXPECT_TRUE(raw->queryInterface(XWeak_getSmartUik(), out));
    // out still holds the XWeak answer, so it has to be emptied before the failing query can show
    // that it fills nothing in.
    out.clear();
    EXPECT_FALSE(raw->queryInterface(XServiceInfo_getSmartUik(), out));
    EXPECT_FALSE(out.is()) << "an unanswered query leaves out as it was";
    EXPECT_EQ(raw->getImplementation(usr::OWeakObject_getReflection()),
              static_cast<usr::OWeakObject*>(raw));
    EXPECT_EQ(raw->getImplementation(XServiceInfo_getReflection()), nullptr);
}

/// An object whose destructor hands out and drops a reference to itself, as a destructor that
/// notifies others might.
class SelfReferencingOnEnd : public usr::OWeakObject {
public:
    explicit SelfReferencingOnEnd(int& ends)
        : ends_(ends) {}

protected:
    ~SelfReferencingOnEnd() override {
        // The destructor runs after the count has reached zero. This reference raises it and lets
        // it fall to zero again, and a release that deleted at each zero would enter the
        // destructor a second time.
        const XInterfaceRef self(static_cast<XWeak*>(this));
        ++ends_;
    }

private:
    // Refers to a counter outside the object, so it can be read after the object is gone.
    int& ends_;
};

TEST(ObjectLifetime, ReferenceMadeDuringDestructionDoesNotEndTheObjectTwice) {
    int ends = 0;
    { const XInterfaceRef object(static_cast<XWeak*>(new SelfReferencingOnEnd(ends))); }
    EXPECT_EQ(ends, 1);
}

} // namespace
