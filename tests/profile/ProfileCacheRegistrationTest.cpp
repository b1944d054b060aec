// ProfileCache's listener registrations: removal by name, and disposal, which tells every
// listener and ends delivery.
#include "tests/profile/ProfileCacheTest.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

// The two change listeners are registered for one section under different spellings, so a removal
// goes by the pair of name and listener: the name is matched without regard to case, while the
// listener itself has to be the registered one.
TEST_F(ProfileCacheTest, RemovalMatchesNamesIgnoringCaseAndIgnoresStrangers) {
    openProfile();
    const HeldChange removed;
    const HeldChange kept;
    const HeldChange stranger;
    const HeldModify modify;
    const HeldModify strangerModify;
    listen("DIRECTORIES", removed);
    listen("Directories", kept);
    cache->impl_addModifyListener(modify.ref);

    cache->impl_removePropertyChangeListener(wide("directories"), removed.ref);
    cache->impl_removePropertyChangeListener(wide("Directories"), stranger.ref);
    // This listener is registered, but not under this name, so its registration for "Directories"
    // must stay.
    cache->impl_removePropertyChangeListener(wide("No such name"), kept.ref);
    cache->impl_removeModifyListener(strangerModify.ref);
    ASSERT_TRUE(cache->writeString("DIRECTORIES", "Explorer", "x"));
    EXPECT_TRUE(removed->calls("change").empty());
    EXPECT_EQ(kept->calls("change").size(), 1U);
    EXPECT_EQ(modify->calls("modified").size(), 1U);

    cache->impl_removeModifyListener(modify.ref);
    ASSERT_TRUE(cache->writeString("Directories", "Explorer", "y"));
    // Still 1, the count from the first write: Explorer is a watched entry, so only the removal
    // accounts for the missing second event.
    EXPECT_EQ(modify->calls("modified").size(), 1U);
}

TEST_F(ProfileCacheTest, DisposalTellsEveryListenerAndEndsDelivery) {
    openProfile();
    const XInterfaceRef manager(new Manager);
    cache->impl_setConfigManagerReference(manager.get());
    const HeldChange section;
    const HeldChange entry;
    const HeldModify modify;
    listen("Directories", section);
    listen("Directories/Explorer", entry);
    cache->impl_addModifyListener(modify.ref);

    cache->impl_disposing(EventObject{manager});
    // The manager named in the event arrives as the source at section, entry and modify listeners
    // alike, once each.
    for (const RecordingListener* listener : {section.object, entry.object, modify.object}) {
        const std::vector<RecordingListener::Call> disposals = listener->calls("disposing");
        ASSERT_EQ(disposals.size(), 1U);
        EXPECT_EQ(disposals[0].source, manager.get());
    }
    ASSERT_TRUE(cache->writeString("Directories", "Explorer", "x"));
    EXPECT_TRUE(section->calls("change").empty());
    EXPECT_TRUE(entry->calls("change").empty());
    EXPECT_TRUE(modify->calls("modified").empty());

    // Disposal ends the old registrations, not the ability to register: a listener added
    // afterwards gets the next change.
    const HeldChange later;
    listen("Directories", later);
    ASSERT_TRUE(cache->writeString("Directories", "Explorer", "y"));
    EXPECT_EQ(later->calls("change").size(), 1U);
}

} // namespace
