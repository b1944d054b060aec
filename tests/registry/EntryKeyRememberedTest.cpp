// An entry key opened on an existing entry reads the value where opening found it; every change
// of the profile after that (through this key, another key, another entry, a close or a reopen)
// makes it read what the profile holds now.
#include "tests/registry/RegistryFixture.hpp"

#include <gtest/gtest.h>

namespace {

// A row pairs a change of the profile with what a key opened before that change must read
// afterwards. The step gets both the registry and the open key, so it can act through either.
struct RememberedCase {
    const char* name;
    std::function<void(RegistryFixture&, XSimpleRegistryRef&, XRegistryKey& entry)> step;
    std::string expected; // what the entry key reads after the step, or the exception's name
};

void PrintTo(const RememberedCase& item, std::ostream* out) {
    *out << item.name;
}

class EntryKeyRemembered : public testing::TestWithParam<RememberedCase> {};

// The key is opened before the step and held across it, so the last read tests a key that has
// already found its entry once. outcome turns an exception into its name, which lets rows with a
// value and rows with a failure share one comparison.
TEST_P(EntryKeyRemembered, ReadsTheProfileAsItIsAfterAChange) {
    RegistryFixture fixture;
    XSimpleRegistryRef registry = fixture.open();
    const XRegistryKeyRef entry = registry->getRootKey()->openKey(u"Sec/Ent");
    ASSERT_TRUE(entry.is());
    GetParam().step(fixture, registry, *entry);
    EXPECT_EQ(outcome([&] { return utf8(entry->getStringValue()); }), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Changes, EntryKeyRemembered,
    testing::Values(
        RememberedCase{"NoChange", [](RegistryFixture&, XSimpleRegistryRef&, XRegistryKey&) {},
                       "val"},
        RememberedCase{"OwnWrite",
                       [](RegistryFixture&, XSimpleRegistryRef&, XRegistryKey& entry) {
                           entry.setStringValue(u"own");
                       },
                       "own"},
        RememberedCase{"WriteThroughAnotherKey",
                       [](RegistryFixture&, XSimpleRegistryRef& registry, XRegistryKey&) {
                           // The names differ in case from the ones the entry key was opened with,
                           // yet they reach the same entry.
                           registry->getRootKey()->openKey(u"sec")->openKey(u"ENT")->setStringValue(
                               u"other key");
                       },
                       "other key"},
        // Long values written elsewhere move the model's added text, where no old view may
        // still be read.
        RememberedCase{"LongWritesOfOtherEntries",
                       [](RegistryFixture&, XSimpleRegistryRef& registry, XRegistryKey&) {
                           const XRegistryKeyRef root = registry->getRootKey();
                           // 50 values of 4000 bytes add 200000 bytes of text. Sec/Ent itself is
                           // not written, so its key must still read "val".
                           for (int i = 0; i < 50; ++i) {
                               root->createKey(ou("Other/L" + std::to_string(i)))
                                   ->setStringValue(ou(std::string(4000, 'l')));
                           }
                       },
                       "val"},
        RememberedCase{"Removal",
                       [](RegistryFixture&, XSimpleRegistryRef& registry, XRegistryKey&) {
                           registry->getRootKey()->deleteKey(u"Sec/Ent");
                       },
                       "InvalidValue"},
        RememberedCase{"RemovalAndNewWrite",
                       [](RegistryFixture&, XSimpleRegistryRef& registry, XRegistryKey&) {
                           const XRegistryKeyRef root = registry->getRootKey();
                           root->deleteKey(u"Sec/Ent");
                           // The third part of the path is the value: this writes "again" to the
                           // entry Ent of Sec, which the line before removed.
                           root->createKey(u"Sec/Ent/again");
                       },
                       "again"},
        RememberedCase{"Close",
                       [](RegistryFixture&, XSimpleRegistryRef& registry, XRegistryKey&) {
                           // Closing the registry gives InvalidValue here, whereas closing the key
                           // itself, in the last row, gives InvalidRegistry.
                           registry->close();
                       },
                       "InvalidValue"},
        RememberedCase{"ReopenOnAChangedFile",
                       [](RegistryFixture& fixture, XSimpleRegistryRef& registry, XRegistryKey&) {
                           // The file is rewritten between the close and the open, so the new text
                           // can only come from the reopened file. The entry key is not opened
                           // again and has to follow by itself.
                           registry->close();
                           RegistryFixture::write(fixture.profile(), "[Sec]\nEnt=rewritten\n");
                           registry->open(ou(fixture.profile().string()), false, false);
                       },
                       "rewritten"},
        RememberedCase{
            "ClosedKey",
            [](RegistryFixture&, XSimpleRegistryRef&, XRegistryKey& entry) { entry.closeKey(); },
            "InvalidRegistry"}),
    [](const testing::TestParamInfo<RememberedCase>& info) {
        // The name becomes part of the test's name, so GoogleTest needs it to be unique and made
        // of letters, digits and underscores.
        return std::string(info.param.name);
    });

} // namespace
