/*
 * Checks the descriptions of classes: one built from a name, a superclass and a list of
 * interfaces, and the one that OWeakObject gives of itself, which serves as the superclass of the
 * first.
 */
#include "quellon/runtime/StandardClass.hpp"
#include "quellon/runtime/OWeakObject.hpp"
#include "quellon/runtime/XServiceInfo.hpp"
#include "quellon/runtime/XSimpleRegistry.hpp"

#include <gtest/gtest.h>

namespace {

TEST(StandardClassTest, TellsNameSuperclassAndInterfacesInOrder) {
    const XIdlClassRef base = usr::OWeakObject::getStaticIdlClass();
    const XIdlClassRef described =
        usr::createStandardClass(rtl::OUString::createFromAscii("INIManager"), base,
                                 {XServiceInfo_getReflection(), XSimpleRegistry_getReflection()});
    EXPECT_EQ(described->getName(), rtl::OUString::createFromAscii("INIManager"));
    const Sequence<XIdlClassRef> superclasses = described->getSuperclasses();
    ASSERT_EQ(superclasses.getLen(), 1U);
    EXPECT_TRUE(superclasses[0]->equals(base));
    const Sequence<const usr::Reflection*> interfaces = described->getInterfaces();
    ASSERT_EQ(interfaces.getLen(), 2U);
    // The interfaces must come back in the order they were passed; the second is recognised by its
    // identifier instead of its reflection pointer.
    EXPECT_EQ(interfaces[0], XServiceInfo_getReflection());
    EXPECT_EQ(interfaces[1]->getUik(), XSimpleRegistry_getSmartUik());
    // Having base as superclass does not make the two descriptions equal.
    EXPECT_FALSE(described->equals(base));
    EXPECT_TRUE(described->equals(described));
}

TEST(StandardClassTest, WeakObjectDescriptionIsBuiltOnceAndHasNoSuperclass) {
    const XIdlClassRef& first = usr::OWeakObject::getStaticIdlClass();
    // Compares the addresses of the returned references themselves, so both calls must return the
    // very same stored reference, not merely equal ones.
    EXPECT_EQ(&first, &usr::OWeakObject::getStaticIdlClass());
    EXPECT_EQ(first->getName(), rtl::OUString::createFromAscii("OWeakObject"));
    EXPECT_EQ(first->getSuperclasses().getLen(), 0U);
    const XIdlClassRef queried(XInterfaceRef(first), USR_QUERY);
    EXPECT_EQ(queried, first) << "a description answers XIdlClass";
}

} // namespace
