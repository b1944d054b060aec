/*
 * Converts between the runtime's references and host interface values in both directions, and uses
 * the object's reference count to show that each value holds its own share. Empty values must
 * convert to empty ones.
 */
#include "quellon/runtime/QexValue.hpp"
#include "tests/support/RecordingListener.hpp"

#include <gtest/gtest.h>

namespace {

TEST(QexValueTest, RoundTripCountsEveryHolderAndEndsTheObjectWithTheLast) {
    NoListenerLeft noListenerLeft;
    RecordingListener* raw = nullptr;
    XInterfaceRef smart = makeListener(raw);
    XInterfaceIfc host = smart2qex(smart);
    EXPECT_EQ(host.get(), smart.get());
    EXPECT_EQ(raw->getRefCount(), 2U) << "the host value owns one reference";
    XInterfaceRef back = qex2smart(host);
    EXPECT_EQ(back, smart);
    // The three holders are smart, host and back.
    EXPECT_EQ(raw->getRefCount(), 3U);
    smart.clear();
    back.clear();
    EXPECT_EQ(RecordingListener::live().load(), 1) << "the host value keeps the object";
    // Assigning an empty value drops the last reference, which ends the object.
    host = XInterfaceIfc();
    EXPECT_EQ(RecordingListener::live().load(), 0);
}

TEST(QexValueTest, NullValuesAndTypedForms) {
    EXPECT_FALSE(qex2smart(XMultiServiceFactoryIfc()).is());
    EXPECT_FALSE(qex2smart(XRegistryKeyIfc()).is());
    EXPECT_FALSE(smart2qex(XInterfaceRef()).is());

    NoListenerLeft noListenerLeft;
    RecordingListener* raw = nullptr;
    const XPropertyChangeListenerRef listener = makeListener(raw);
    const XInterfaceIfc widened = smart2qex(listener); // from a derived interface's value
    // Converting from the derived interface must give the same pointer as the plain upcast.
    EXPECT_EQ(widened.get(), static_cast<Usr_XInterface*>(listener.get()));
}

} // namespace
