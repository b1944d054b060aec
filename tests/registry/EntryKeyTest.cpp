// The entry key's value: whole values, refused values, and an entry that comes and goes.
#include "tests/registry/RegistryFixture.hpp"

#include <gtest/gtest.h>

namespace {

// An entry without text still counts as present: its type is STRING, where a removed entry has
// NOT_DEFINED.
TEST(EntryKeyValue, EmptyValueIsAStringValue) {
    RegistryFixture fixture("[Sec]\nEmpty=\n");
    // The registry and root references are temporaries that end with this statement, so the reads
    // below have only the entry key to go through.
    const XRegistryKeyRef entry = fixture.open()->getRootKey()->openKey(u"Sec/Empty");
    ASSERT_TRUE(entry.is());
    EXPECT_EQ(entry->getValueType(), RegistryValueType::STRING);
    EXPECT_EQ(utf8(entry->getStringValue()), "");
}

TEST(EntryKeyValue, LongValuesReadBackWhole) {
    RegistryFixture fixture;
    const XSimpleRegistryRef registry = fixture.open();
    const XRegistryKeyRef entry = registry->getRootKey()->openKey(u"Sec/Ent");
    // The first three lengths lie just below, at and just above 1024; the last is also beyond what
    // 16 bits can count.
    for (const std::size_t length : {1023U, 1024U, 1025U, 70000U}) {
        std::string value(length, 'v');
        // A last byte unlike the others shows that the end read back is the real end of the value.
        value.back() = 'z';
        entry->setStringValue(ou(value));
        EXPECT_EQ(utf8(entry->getStringValue()), value) << length << " bytes";
    }
}

TEST(EntryKeyValue, ValuesKeepTheirBytes) {
    RegistryFixture fixture;
    const XSimpleRegistryRef registry = fixture.open();
    const XRegistryKeyRef entry = registry->getRootKey()->openKey(u"Sec/Ent");
    // Blanks, quotes and separators could be taken for profile syntax on the way back. The last
    // value ends in 0xFF, a byte that is never valid in UTF-8, so a conversion that replaced
    // invalid bytes would show.
    for (const std::string value : {"  padded  ", "\"quoted\"", "a=b;c#d", "\xC3\xA4\xFF"}) {
        entry->setStringValue(ou(value));
        EXPECT_EQ(utf8(entry->getStringValue()), value);
    }
}

class EntryKeyRefusedValue : public testing::TestWithParam<std::string> {};

// The value is refused twice, first while the entry exists and then after its removal, because the
// second write could otherwise create the entry.
TEST_P(EntryKeyRefusedValue, RaisesAndChangesNothing) {
    RegistryFixture fixture;
    const XSimpleRegistryRef registry = fixture.open();
    const XRegistryKeyRef root = registry->getRootKey();
    const XRegistryKeyRef entry = root->openKey(u"Sec/Ent");
    // If nothing is raised the result is "written", so a wrongly accepted value shows in the
    // failure message.
    EXPECT_EQ(outcome([&] {
                  entry->setStringValue(ou(GetParam()));
                  return std::string("written");
              }),
              "InvalidValue");
    EXPECT_EQ(utf8(entry->getStringValue()), "val");
    root->deleteKey(u"Sec/Ent");
    EXPECT_THROW(entry->setStringValue(ou(GetParam())), InvalidValueException);
    EXPECT_EQ(entry->getValueType(), RegistryValueType::NOT_DEFINED);
    registry->close();
    // Only Ent is gone, through deleteKey; neither refused write left a trace in the file.
    EXPECT_EQ(RegistryFixture::read(fixture.profile()), "[Sec]\nNum=5\n[Other]\nX=1\n");
}

// The NUL case gives its length of 4, since a string built from the bare pointer would end at the
// NUL and be the acceptable "n".
INSTANTIATE_TEST_SUITE_P(Values, EntryKeyRefusedValue,
                         testing::Values("two\nlines", "carriage\rreturn", std::string("n\0ul", 4),
                                         "\n"));

TEST(EntryKeyLifecycle, RemovedEntryComesBackWithItsNextWrite) {
    RegistryFixture fixture;
    const XSimpleRegistryRef registry = fixture.open();
    const XRegistryKeyRef root = registry->getRootKey();
    const XRegistryKeyRef entry = root->openKey(u"Sec/Ent");
    // The removal goes through a section key with a relative name, so the held entry key takes no
    // part in it.
    root->openKey(u"Sec")->deleteKey(u"Ent");
    // Validity belongs to the key and not to the entry, which is why a write through the same key
    // can bring the entry back.
    EXPECT_TRUE(entry->isValid());
    EXPECT_EQ(entry->getValueType(), RegistryValueType::NOT_DEFINED);
    EXPECT_EQ(outcome([&] { return utf8(entry->getStringValue()); }), "InvalidValue");
    entry->setStringValue(u"again");
    EXPECT_EQ(entry->getValueType(), RegistryValueType::STRING);
    EXPECT_EQ(utf8(root->openKey(u"Sec/Ent")->getStringValue()), "again");
}

TEST(EntryKeyLifecycle, NumbersAreStillStrings) {
    RegistryFixture fixture;
    const XSimpleRegistryRef registry = fixture.open();
    const XRegistryKeyRef number = registry->getRootKey()->openKey(u"Sec/Num");
    EXPECT_THROW(static_cast<void>(number->getLongValue()), InvalidValueException);
    // Unlike the numeric read, the numeric write raises nothing, but it has no effect either: the
    // text stays "5".
    number->setLongValue(6);
    EXPECT_EQ(utf8(number->getStringValue()), "5");
}

TEST(EntryKeyLifecycle, ReadOnlyRegistryIgnoresChanges) {
    RegistryFixture fixture;
    const XSimpleRegistryRef registry = fixture.open(true);
    const XRegistryKeyRef root = registry->getRootKey();
    // On a writable registry this value raises InvalidValueException. Here it is ignored like any
    // other write, so being read-only takes precedence over the check of the value.
    root->openKey(u"Sec/Ent")->setStringValue(u"two\nlines");
    root->openKey(u"Sec/Ent")->setStringValue(u"ignored");
    EXPECT_FALSE(root->createKey(u"Sec/New").is());
    // Even a section that exists gives an empty reference from createKey, though openKey still
    // finds it.
    EXPECT_FALSE(root->createKey(u"Sec").is());
    EXPECT_FALSE(root->openKey(u"Sec")->createKey(u"New").is());
    root->deleteKey(u"Sec");
    root->openKey(u"Sec")->deleteKey(u"Num");
    EXPECT_EQ(dump(*root), "Sec[Ent=val,Num=5] Other[X=1]");
    EXPECT_EQ(RegistryFixture::read(fixture.profile()), RegistryFixture::Sample);
}

TEST(EntryKeyPassword, MailPasswordIsAnEntryThatAlwaysExists) {
    RegistryFixture fixture;
    const XSimpleRegistryRef registry = fixture.open();
    const XRegistryKeyRef root = registry->getRootKey();
    // The sample profile has no INet section, yet the key opens and reads as empty before anything
    // is written.
    const XRegistryKeyRef password = root->openKey(u"INet/MailPassword");
    ASSERT_TRUE(password.is());
    EXPECT_EQ(utf8(password->getStringValue()), "");
    password->setStringValue(u"secret");
    EXPECT_EQ(utf8(password->getStringValue()), "secret");
    registry->close();
    // The search runs after the close, so a password written out at closing would be found too.
    EXPECT_EQ(RegistryFixture::read(fixture.profile()).find("secret"), std::string::npos);
}

} // namespace
