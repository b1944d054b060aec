// Every XRegistryKey operation at each of the three levels, on keys in use and on closed keys.
#include "tests/registry/RegistryFixture.hpp"

#include <gtest/gtest.h>

#include <array>

namespace {

// Checks registry key operations from a table: a row names one operation and holds six expected
// answers, which are compared as text. For every column the test opens a new registry, takes one
// root key to look at the contents with, and gets the key under test from keyForColumn, which
// closes it for the last three columns. The row's call then turns its result, or a dump of the
// contents after a change, into a string. A raised exception is compared by name in the same way.
// Unchanged is the dump expected when an operation has altered nothing.
constexpr const char* Unchanged = "Sec[Ent=val,Num=5] Other[X=1]";
// Expected where an operation refuses a closed key. Not every operation does: isValid, getKeyName,
// closeKey, createLink and deleteLink still answer, so a new row must state its closed columns for
// itself.
constexpr const char* IR = "InvalidRegistry";
// Expected where the key is open but has no value of the kind asked for, such as getStringValue on
// the root or on a section.
constexpr const char* IV = "InvalidValue";

using Call = std::function<std::string(XRegistryKey& key, XRegistryKey& inspector)>;

/// Columns: root, section "Sec", entry "Sec/Ent", then the same three keys closed.
struct OperationCase {
    // Names the row both in the printed parameter and in the message of a failed comparison.
    const char* operation;
    // Gets the key under test and a second root key. Changes are read back through the second one,
    // because the first may be a section or an entry and could not show the whole contents.
    Call call;
    // Indexed by the same column number as Columns and keyForColumn. A row with fewer than six
    // strings still compiles and ends in null pointers, so write out all six.
    std::array<const char*, 6> expected;
};

// GoogleTest finds this overload through the namespace of its argument, so it has to stay in the
// namespace of OperationCase. Without it a failing parameter would be printed as raw bytes.
void PrintTo(const OperationCase& c, std::ostream* out) {
    *out << c.operation;
}

// The order is fixed by keyForColumn: the remainder by 3 picks the level, and 3 or more means
// closed. Reordering these labels alone would make failure messages name the wrong key.
constexpr std::array<const char*, 6> Columns = {"root",        "section",        "entry",
                                                "closed root", "closed section", "closed entry"};

// Opens the key that a column stands for. Column 4, for example, gives 4 % 3 == 1, the section
// "Sec", and is then closed because 4 >= 3. The contents must hold Sec and Ent, or openKey has
// nothing to return.
XRegistryKeyRef keyForColumn(XSimpleRegistry& registry, std::size_t column) {
    XRegistryKeyRef root = registry.getRootKey();
    XRegistryKeyRef key = column % 3 == 0   ? root
                          : column % 3 == 1 ? root->openKey(u"Sec")
                                            : root->openKey(u"Sec/Ent");
    // Closing comes last since the section and the entry can be opened only through a root that is
    // still open. In column 3 the root itself is the key that gets closed.
    if (column >= 3) {
        key->closeKey();
    }
    return key;
}

// Holds no state of its own: the registry is built inside the test body, once for every column
// rather than once for a row.
class KeyOperation : public testing::TestWithParam<OperationCase> {};

// Runs one row over all six columns. A wrong answer is recorded and the loop goes on, so a single
// run reports every column that differs.
TEST_P(KeyOperation, AnswersAtEveryLevel) {
    const OperationCase& c = GetParam();
    for (std::size_t column = 0; column < Columns.size(); ++column) {
        // A new fixture for every column, because calls such as deleteKey change the contents and
        // the next column expects them as they were at the start.
        RegistryFixture fixture;
        const XSimpleRegistryRef registry = fixture.open();
        // Taken separately from the key under test. The deleteLink row relies on this: it dumps
        // through the inspector even after the other root key has been closed.
        const XRegistryKeyRef inspector = registry->getRootKey();
        const XRegistryKeyRef key = keyForColumn(*registry, column);
        // The key is dereferenced just below, so an empty one has to end the test here instead of
        // being recorded and passed over.
        ASSERT_TRUE(key.is()) << Columns[column];
        EXPECT_EQ(outcome([&] { return c.call(*key, *inspector); }), c.expected[column])
            << c.operation << " on the " << Columns[column];
    }
}

std::string yesNo(bool value) {
    return value ? "true" : "false";
}

/// A getter row: the getter raises at every level but the entry's getStringValue.
OperationCase getter(const char* name, std::function<void(XRegistryKey&)> get) {
    // The callable is captured by copy, since the row outlives this function's parameters. The
    // three open columns expect InvalidValue and the closed ones InvalidRegistry.
    return {name,
            [get](XRegistryKey& key, XRegistryKey&) {
                get(key);
                // Reached only if the getter did not raise. The text equals neither exception
                // name, so such a getter fails the comparison in any column.
                return std::string("returned");
            },
            {IV, IV, IV, IR, IR, IR}};
}

/// A setter row that stores nothing at any level.
OperationCase setter(const char* name, std::function<void(XRegistryKey&)> set) {
    // On an open key the setter has to return without raising, or the dump would never be made. On
    // a closed key it has to raise, which skips the dump and gives InvalidRegistry.
    return {name,
            [set](XRegistryKey& key, XRegistryKey& inspector) {
                set(key);
                // Dumped after the call, so a value stored anywhere in the registry would show up
                // and differ from Unchanged.
                return dump(inspector);
            },
            {Unchanged, Unchanged, Unchanged, IR, IR, IR}};
}

// In every row the first three strings are for the open root, section and entry, and the last
// three for the same keys closed. Names passed to an operation are relative to the key it is
// called on, which is why one name can give three different answers.
INSTANTIATE_TEST_SUITE_P(Table, KeyOperation,
                         testing::Values(OperationCase{"getKeyName",
                                                       [](XRegistryKey& k, XRegistryKey&) {
                                                           // Gives the key's own name and not its path: the
                                                           // entry answers "Ent", not "Sec/Ent". A closed key
                                                           // answers with an empty name, as the root does, and
                                                           // does not raise.
                                                           return utf8(k.getKeyName());
                                                       },
                                                       {"", "Sec", "Ent", "", "", ""}},
                                         OperationCase{"isReadOnly",
                                                       [](XRegistryKey& k, XRegistryKey&) {
                                                           // Unlike isValid, this raises on a closed key.
                                                           return yesNo(k.isReadOnly());
                                                       },
                                                       {"false", "false", "false", IR, IR, IR}},
                                         OperationCase{
                                             "isValid",
                                             [](XRegistryKey& k, XRegistryKey&) {
                                                 // Answers false on a closed key where most other
                                                 // operations raise, so callers can use it to test a
                                                 // key first.
                                                 return yesNo(k.isValid());
                                             },
                                             {"true", "true", "true", "false", "false", "false"}},
                                         OperationCase{"getKeyType",
                                                       [](XRegistryKey& k, XRegistryKey&) {
                                                           // The name given does not exist, yet an open key of
                                                           // any level answers 0: the result does not depend on
                                                           // finding the key.
                                                           return std::to_string(static_cast<int>(
                                                               k.getKeyType(u"no/such")));
                                                       },
                                                       {"0", "0", "0", IR, IR, IR}},
                                         OperationCase{"getValueType",
                                                       [](XRegistryKey& k, XRegistryKey&) {
                                                           // Only the entry has a type other than 0. The cast
                                                           // is needed because std::to_string takes numbers and
                                                           // not a scoped enumeration.
                                                           return std::to_string(
                                                               static_cast<int>(k.getValueType()));
                                                       },
                                                       {"0", "0", "3", IR, IR, IR}},
                                         OperationCase{"getStringValue",
                                                       [](XRegistryKey& k, XRegistryKey&) {
                                                           // Not built with getter(), since the entry column
                                                           // returns the stored text instead of raising.
                                                           return utf8(k.getStringValue());
                                                       },
                                                       {IV, IV, "val", IR, IR, IR}},
                                         getter("getLongValue",
                                                [](XRegistryKey& k) {
                                                    // The cast discards the result on purpose; only
                                                    // whether the call raises matters. The entry read is
                                                    // Ent, which holds "val", so this row says nothing
                                                    // about Num=5.
                                                    static_cast<void>(k.getLongValue());
                                                }),
                                         getter("getLongListValue",
                                                [](XRegistryKey& k) {
                                                    static_cast<void>(k.getLongListValue());
                                                }),
                                         getter("getAsciiValue",
                                                [](XRegistryKey& k) {
                                                    static_cast<void>(k.getAsciiValue());
                                                }),
                                         getter("getAsciiListValue",
                                                [](XRegistryKey& k) {
                                                    static_cast<void>(k.getAsciiListValue());
                                                }),
                                         getter("getStringListValue",
                                                [](XRegistryKey& k) {
                                                    static_cast<void>(k.getStringListValue());
                                                }),
                                         getter("getBinaryValue",
                                                [](XRegistryKey& k) {
                                                    static_cast<void>(k.getBinaryValue());
                                                }),
                                         OperationCase{
                                             "setStringValue",
                                             [](XRegistryKey& k, XRegistryKey& inspector) {
                                                 // On the root and on a section the call is ignored
                                                 // without an exception, although getStringValue
                                                 // raises there. Only the entry takes the new text,
                                                 // and its neighbour Num keeps its value.
                                                 k.setStringValue(u"new");
                                                 return dump(inspector);
                                             },
                                             {Unchanged, Unchanged, "Sec[Ent=new,Num=5] Other[X=1]",
                                              IR, IR, IR}},
                                         setter("setLongValue",
                                                [](XRegistryKey& k) { k.setLongValue(7); }),
                                         setter(
                                             "setLongListValue",
                                             [](XRegistryKey& k) {
                                                 // Even on the entry this stores nothing and raises
                                                 // nothing, so a caller gets no sign that the value
                                                 // was dropped. The other setter() rows expect the
                                                 // same.
                                                 k.setLongListValue(Sequence<std::int32_t>{1, 2});
                                             }),
                                         setter("setAsciiValue",
                                                [](XRegistryKey& k) { k.setAsciiValue(u"a"); }),
                                         setter("setAsciiListValue",
                                                [](XRegistryKey& k) {
                                                    k.setAsciiListValue(
                                                        Sequence<rtl::OUString>{u"a"});
                                                }),
                                         setter("setStringListValue",
                                                [](XRegistryKey& k) {
                                                    k.setStringListValue(
                                                        Sequence<rtl::OUString>{u"a"});
                                                }),
                                         setter("setBinaryValue",
                                                [](XRegistryKey& k) {
                                                    k.setBinaryValue(Sequence<std::int8_t>{1});
                                                }),
                                         OperationCase{"openKey(Sec)",
                                                       [](XRegistryKey& k, XRegistryKey&) {
                                                           // Found from the root only. Inside the section the
                                                           // same name is looked up among its entries, Ent and
                                                           // Num, and an entry has no keys below it.
                                                           return describe(k.openKey(u"Sec"));
                                                       },
                                                       {"key Sec", "none", "none", IR, IR, IR}},
                                         OperationCase{"openKey(Ent)",
                                                       [](XRegistryKey& k, XRegistryKey&) {
                                                           // The reverse of the row above: the root has no
                                                           // section called Ent, while the section has that
                                                           // entry.
                                                           return describe(k.openKey(u"Ent"));
                                                       },
                                                       {"none", "key Ent", "none", IR, IR, IR}},
                                         OperationCase{"openKey(Sec/Ent)",
                                                       [](XRegistryKey& k, XRegistryKey&) {
                                                           // A path of two parts reaches the entry directly
                                                           // from the root. The key that comes back is named by
                                                           // its last part, "Ent".
                                                           return describe(k.openKey(u"Sec/Ent"));
                                                       },
                                                       {"key Ent", "none", "none", IR, IR, IR}},
                                         OperationCase{
                                             "createKey(New)",
                                             [](XRegistryKey& k, XRegistryKey& inspector) {
                                                 // Kept in a variable so that the key is created
                                                 // before the dump. In one expression the operands of
                                                 // + may be evaluated in either order, and the dump
                                                 // could miss the change.
                                                 const std::string made =
                                                     describe(k.createKey(u"New"));
                                                 // From the root, New is a section without entries,
                                                 // so a key comes back but the dump stays as it was.
                                                 // From the section, New becomes an entry with an
                                                 // empty value, shown as "New=".
                                                 return made + " " + dump(inspector);
                                             },
                                             {"key New Sec[Ent=val,Num=5] Other[X=1]",
                                              "key New Sec[Ent=val,Num=5,New=] Other[X=1]",
                                              "none Sec[Ent=val,Num=5] Other[X=1]", IR, IR, IR}},
                                         OperationCase{
                                             "createKey(Sec/Ent/v)",
                                             [](XRegistryKey& k, XRegistryKey& inspector) {
                                                 // The level decides how the path is split. From the
                                                 // root it is section Sec, entry Ent, value "v",
                                                 // which replaces "val". From the section it is an
                                                 // entry called Sec with the value "Ent/v".
                                                 const std::string made =
                                                     describe(k.createKey(u"Sec/Ent/v"));
                                                 return made + " " + dump(inspector);
                                             },
                                             {"key Ent Sec[Ent=v,Num=5] Other[X=1]",
                                              "key Sec Sec[Ent=val,Num=5,Sec=Ent/v] Other[X=1]",
                                              "none Sec[Ent=val,Num=5] Other[X=1]", IR, IR, IR}},
                                         OperationCase{"closeKey",
                                                       [](XRegistryKey& k, XRegistryKey&) {
                                                           // The closed columns close the key a second time,
                                                           // which must do nothing and must not raise.
                                                           k.closeKey();
                                                           return yesNo(k.isValid()) + " '" +
                                                                  utf8(k.getKeyName()) + "'";
                                                       },
                                                       {"false ''", "false ''", "false ''",
                                                        "false ''", "false ''", "false ''"}},
                                         OperationCase{
                                             "deleteKey(Ent)",
                                             [](XRegistryKey& k, XRegistryKey& inspector) {
                                                 // Deletes by relative name, so only the section
                                                 // loses Ent. A name that is not found leaves the
                                                 // contents alone without an exception.
                                                 k.deleteKey(u"Ent");
                                                 return dump(inspector);
                                             },
                                             {Unchanged, "Sec[Num=5] Other[X=1]", Unchanged, IR, IR,
                                              IR}},
                                         OperationCase{
                                             "deleteKey(Sec)",
                                             [](XRegistryKey& k, XRegistryKey& inspector) {
                                                 // Deleting from the root takes the section and both
                                                 // its entries. Called on the section itself, the
                                                 // name means an entry Sec, which does not exist, so
                                                 // the section cannot delete itself this way.
                                                 k.deleteKey(u"Sec");
                                                 return dump(inspector);
                                             },
                                             {"Other[X=1]", Unchanged, Unchanged, IR, IR, IR}},
                                         OperationCase{"openKeys",
                                                       [](XRegistryKey& k, XRegistryKey&) {
                                                           // Lists direct children in the order of the
                                                           // contents: the root gives sections without their
                                                           // entries. An open entry gives an empty list, where
                                                           // a closed one raises.
                                                           return join(k.openKeys());
                                                       },
                                                       {"Sec,Other", "Ent,Num", "", IR, IR, IR}},
                                         OperationCase{"getKeyNames",
                                                       [](XRegistryKey& k, XRegistryKey&) {
                                                           // Expects the same text as openKeys at every level:
                                                           // bare names such as "Ent", without the section in
                                                           // front.
                                                           return join(k.getKeyNames());
                                                       },
                                                       {"Sec,Other", "Ent,Num", "", IR, IR, IR}},
                                         OperationCase{"createLink",
                                                       [](XRegistryKey& k, XRegistryKey&) {
                                                           // Links are refused with false at every level, and
                                                           // on closed keys too, where no exception is raised.
                                                           return yesNo(
                                                               k.createLink(u"L", u"Sec/Ent"));
                                                       },
                                                       {"false", "false",
                                                        "false", "false", "false", "false"}},
                                         OperationCase{
                                             "deleteLink",
                                             [](XRegistryKey& k, XRegistryKey& inspector) {
                                                 // Does nothing in all six columns. The name is that
                                                 // of a real entry, so the dump also shows that the
                                                 // entry itself is not deleted.
                                                 k.deleteLink(u"Sec/Ent");
                                                 return dump(inspector);
                                             },
                                             {Unchanged, Unchanged, Unchanged, Unchanged, Unchanged,
                                              Unchanged}},
                                         OperationCase{"getLinkTarget",
                                                       [](XRegistryKey& k, XRegistryKey&) {
                                                           // The closed columns differ by level: root and
                                                           // section raise, but a closed entry answers with an
                                                           // empty string. The quotes make that empty answer
                                                           // visible in a failure message.
                                                           return "'" +
                                                                  utf8(
                                                                      k.getLinkTarget(u"Sec/Ent")) +
                                                                  "'";
                                                       },
                                                       {"''", "''", "''", IR, IR, "''"}},
                                         OperationCase{"getResolvedName(Ent)",
                                                       [](XRegistryKey& k, XRegistryKey&) {
                                                           // The section puts its own name in front, giving
                                                           // "Sec/Ent". From the root, "Ent" alone resolves to
                                                           // an empty name.
                                                           return "'" +
                                                                  utf8(k.getResolvedName(u"Ent")) +
                                                                  "'";
                                                       },
                                                       {"''", "'Sec/Ent'", "''", IR, IR, IR}},
                                         OperationCase{
                                             "getResolvedName(sec/ent/x)",
                                             [](XRegistryKey& k, XRegistryKey&) {
                                                 // From the root the result drops the third part and
                                                 // keeps the caller's spelling, "sec/ent" rather than
                                                 // the stored "Sec/Ent". From the section the same
                                                 // path resolves to nothing.
                                                 return "'" +
                                                        utf8(k.getResolvedName(u"sec/ent/x")) + "'";
                                             },
                                             {"'sec/ent'", "''", "''", IR, IR, IR}}));

} // namespace
