/*
 * Pins four interface identifiers to literal numbers and checks that the fourteen listed here all
 * differ from one another. Lookups by identifier, such as queryInterface or the listener groups
 * kept per interface, cannot tell two interfaces apart if they share a number.
 */
#include "quellon/runtime/XComponent.hpp"
#include "quellon/runtime/XConfigManager.hpp"
#include "quellon/runtime/XEventListener.hpp"
#include "quellon/runtime/XIdlClass.hpp"
#include "quellon/runtime/XModifyBroadcaster.hpp"
#include "quellon/runtime/XModifyListener.hpp"
#include "quellon/runtime/XMultiServiceFactory.hpp"
#include "quellon/runtime/XPropertyChangeListener.hpp"
#include "quellon/runtime/XRegistryKey.hpp"
#include "quellon/runtime/XServiceInfo.hpp"
#include "quellon/runtime/XSimpleRegistry.hpp"
#include "quellon/runtime/XSingleServiceFactory.hpp"
#include "quellon/runtime/XWeak.hpp"

#include <gtest/gtest.h>

#include <iterator>

namespace {

TEST(InterfaceIdentifiersTest, FixedNumbersAndDistinctIdentifiers) {
    // The comparison in pairs below would still pass if two numbers were swapped, so these four
    // are also checked against literals.
    EXPECT_EQ(XEventListener_getSmartUik().value, 12U);
    EXPECT_EQ(XServiceInfo_getSmartUik().value, 80U);
    EXPECT_EQ(XRegistryKey_getSmartUik().value, 416U);
    EXPECT_EQ(XSimpleRegistry_getSmartUik().value, 417U);
    // The list is kept by hand: an interface is compared only once its identifier has been entered
    // here.
    const Uik all[] = {Usr_XInterface_getSmartUik(),
                       XWeak_getSmartUik(),
                       XIdlClass_getSmartUik(),
                       XComponent_getSmartUik(),
                       XMultiServiceFactory_getSmartUik(),
                       XSingleServiceFactory_getSmartUik(),
                       XEventListener_getSmartUik(),
                       XPropertyChangeListener_getSmartUik(),
                       XModifyListener_getSmartUik(),
                       XModifyBroadcaster_getSmartUik(),
                       XServiceInfo_getSmartUik(),
                       XRegistryKey_getSmartUik(),
                       XSimpleRegistry_getSmartUik(),
                       XConfigManager_getSmartUik()};
    for (std::size_t i = 0; i < std::size(all); ++i) {
        // Starting at i + 1 compares each pair once and no identifier with itself, 14 * 13 / 2 =
        // 91 comparisons.
        for (std::size_t j = i + 1; j < std::size(all); ++j) {
            EXPECT_NE(all[i], all[j]) << i << " and " << j;
        }
    }
}

} // namespace
