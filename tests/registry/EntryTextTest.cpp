// The outcomes of XEntryText's writes and removals (done, unchanged, each refusal with its cause
// and rule), and that they follow the rules of the key writes: the same events, the password in
// memory only.
#include "tests/registry/RegistryFixture.hpp"
#include "tests/support/RecordingListener.hpp"

#include "quellon/profile/detail/ProfileFile.hpp"
#include "quellon/runtime/XEntryText.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <string>
#include <string_view>

namespace {

using namespace std::literals;
using Kind = EntryOutcome::Kind;

// The using declaration makes the listener registration public, so that a test can call it on the
// object directly. The base is built with an empty service factory reference.
class ListenedRegistry : public INIManager {
public:
    ListenedRegistry()
        : INIManager(XMultiServiceFactoryRef()) {}
    using INIManager::impl_addPropertyChangeListener;
};

/// The interface of a registry opened on the fixture's profile.
XEntryTextRef textOf(const XSimpleRegistryRef& registry) {
    // The reference is empty if the registry does not answer the interface, so a caller can test
    // it with is().
    return XEntryTextRef(registry, USR_QUERY);
}

// Section, entry and value are views and not C strings, so that a row can carry a NUL inside a
// name or a value.
struct WriteCase {
    const char* reason;
    std::string_view section;
    std::string_view entry;
    std::optional<std::string_view> value; // none: a removal
    EntryOutcome outcome;
};

// The rows share one registry and run in order, each on what the earlier ones left: A goes from 1
// to 2 to 3 and is then removed, so the next removal finds nothing and is unchanged. Moving a row
// can change the outcome of those after it.
TEST(EntryText, OutcomesOfWritesAndRemovals) {
    constexpr auto done = EntryOutcome::done();
    constexpr auto unchanged = EntryOutcome::unchanged();
    const auto refused = [](int error, EntryRule rule) {
        return EntryOutcome::refused(error, rule);
    };
    // The sv suffix matters in the rows with a NUL: "S\0T" without it would become the valid name
    // "S". Note also that a bad section name is refused in a write but merely unchanged in a
    // removal, as no line can hold such a name.
    const WriteCase cases[] = {
        {"the value it holds", "S", "A", "1", unchanged},
        {"a new value", "S", "A", "2", done},
        {"names as the file matches them", " s ", "a\t", "3", done},
        {"a new section and entry", "New", "B", "x", done},
        {"an entry name may hold '/'", "S", "C/D", "y", done},
        {"section holds ']'", "S]", "A", "x", refused(EINVAL, EntryRule::sectionName)},
        {"section of blanks only", " ", "A", "x", refused(EINVAL, EntryRule::sectionName)},
        {"section with a NUL", "S\0T"sv, "A", "x", refused(EINVAL, EntryRule::sectionName)},
        {"entry holds '='", "S", "a=b", "x", refused(EINVAL, EntryRule::entryName)},
        {"entry begins with ';'", "S", ";c", "x", refused(EINVAL, EntryRule::entryName)},
        {"entry with a line break", "S", "A\nB", "x", refused(EINVAL, EntryRule::entryName)},
        {"value with a line break", "S", "A", "a\nb", refused(EINVAL, EntryRule::value)},
        {"value with a NUL", "S", "A", "a\0b"sv, refused(EINVAL, EntryRule::value)},
        {"removal of an entry", "S", "A", std::nullopt, done},
        {"removal of a missing entry", "S", "A", std::nullopt, unchanged},
        {"removal of a name no line holds", "S]", "A", std::nullopt, unchanged},
    };
    const RegistryFixture fixture("[S]\nA=1\n");
    const XSimpleRegistryRef registry = fixture.open();
    const XEntryTextRef text = textOf(registry);
    ASSERT_TRUE(text.is()) << "the registry does not answer XEntryText";
    for (const WriteCase& c : cases) {
        const EntryOutcome outcome = c.value ? text->writeText(c.section, c.entry, *c.value)
                                             : text->removeText(c.section, c.entry);
        EXPECT_EQ(outcome, c.outcome) << c.reason;
        // A refusal must also be recorded with the profile, under the same error number. Rows that
        // are not refused leave this record unchecked.
        const SaveResult recorded = XCheckedFlushRef(registry, USR_QUERY)->lastFailure();
        if (c.outcome.kind == Kind::refused) {
            EXPECT_EQ(recorded.error, c.outcome.error) << c.reason << ": recorded by the profile";
        }
    }
    String value;
    // The names are given in lower case, while the rows wrote New and B.
    EXPECT_TRUE(text->readText("new", "b", value));
    EXPECT_EQ(value.str(), "x");
    EXPECT_FALSE(text->readText("S", "A", value));
    registry->close();
    // C/D and New/B are the accepted writes that remain; A was removed by a later row, and the
    // refused rows added nothing.
    EXPECT_EQ(RegistryFixture::read(fixture.profile()), "[S]\nC/D=y\n[New]\nB=x\n");
}

// These refusals depend on the state of the whole profile, so the same valid write and removal
// must give the same outcome within a row.
TEST(EntryText, RefusalsOfTheWholeProfile) {
    const RegistryFixture fixture("[S]\nA=1\n");
    // The bytes are a little-endian UTF-16 byte-order mark and "[S]" with a line end. The s suffix
    // keeps the NULs, where a plain C string would stop after "[".
    const RegistryFixture wide("\xFF\xFE[\0S\0]\0\n\0"s);
    struct Case {
        const char* reason;
        XSimpleRegistryRef registry;
        EntryOutcome outcome;
    };
    const Case cases[] = {
        {"read-only", fixture.open(true), EntryOutcome::refused(EBADF, EntryRule::readOnly)},
        {"UTF-16", wide.open(), EntryOutcome::refused(EILSEQ, EntryRule::wideEncoding)},
        {"closed", RegistryFixture::makeRegistry(),
         EntryOutcome::refused(EBADF, EntryRule::noFile)},
    };
    for (const Case& c : cases) {
        const XEntryTextRef text = textOf(c.registry);
        EXPECT_EQ(text->writeText("S", "A", "2"), c.outcome) << c.reason;
        EXPECT_EQ(text->removeText("S", "A"), c.outcome) << c.reason;
        // The password needs no change of the file, so the read-only and UTF-16 profiles accept
        // it. The registry that was never opened refuses it like any other write.
        EXPECT_EQ(text->writeText("INet", "MailPassword", "pw"),
                  c.registry->isValid() ? EntryOutcome::done() : c.outcome)
            << c.reason << ": the password lives in memory, but only while a file is open";
    }
    EXPECT_EQ(RegistryFixture::read(fixture.profile()), "[S]\nA=1\n");
}

TEST(EntryText, SizeBoundRefusesAChangeThatWouldPassIt) {
    const RegistryFixture fixture("[S]\nA=1\n");
    const XSimpleRegistryRef registry = fixture.open();
    // The file has 8 bytes and fits the limit of 16. With the 14-byte value it would have 4 for
    // the header line, 2 for "A=", 14 and a line end, 21 in all.
    vos::ProfileFile::setSizeLimit(16);
    const EntryOutcome outcome = textOf(registry)->writeText("S", "A", "a longer value");
    // The limit is static and would reach into later tests, so it is restored before the outcome
    // is checked.
    vos::ProfileFile::setSizeLimit(vos::ProfileFile::defaultSizeLimit);
    EXPECT_EQ(outcome, EntryOutcome::refused(EFBIG, EntryRule::sizeBound));
}

TEST(EntryText, EventsAndPasswordAsForKeyWrites) {
    // Declared first, this object is destroyed last, after the registry and the listener
    // references below have gone.
    const NoListenerLeft noneLeft;
    const RegistryFixture fixture("[S]\nA=1\n[INet]\n");
    // The plain pointer is kept because the registration is called on the class and not through
    // the registry interface. It is usable only as long as the registry reference holds the
    // object.
    auto* raw = new ListenedRegistry();
    const XSimpleRegistryRef registry(raw);
    registry->open(ou(fixture.profile().string()), false, false);
    RecordingListener* recorder = nullptr;
    const XPropertyChangeListenerRef listener = makeListener(recorder);
    // One listener is registered for a whole section and for a single entry, so its calls form one
    // list in the order of the writes.
    raw->impl_addPropertyChangeListener(u"S", listener);
    raw->impl_addPropertyChangeListener(u"INet/MailPassword", listener);
    const XEntryTextRef text = textOf(registry);

    EXPECT_EQ(text->writeText("S", "A", "1"), EntryOutcome::unchanged());
    EXPECT_EQ(text->writeText("s", "A", "2"), EntryOutcome::done());
    EXPECT_EQ(text->writeText("S", "B", "new"), EntryOutcome::done());
    EXPECT_EQ(text->removeText("S", "B"), EntryOutcome::done());
    EXPECT_EQ(text->writeText("inet", "mailpassword", "secret"), EntryOutcome::done());
    std::vector<std::string> heard;
    for (const RecordingListener::Call& call : recorder->calls()) {
        // A void value is printed as "-" and an empty string as nothing, which keeps a missing
        // entry apart from an empty one.
        heard.push_back(call.property + ":" +
                        (!call.oldValue.isVoid() ? utf8(call.oldValue.getString()) : "-") + ">" +
                        (!call.newValue.isVoid() ? utf8(call.newValue.getString()) : "-"));
    }
    // Five calls give four events, since writing the value already held is silent. The property is
    // spelled as the writer spelled it, hence "s" and then "S". A new entry has a void old value,
    // but the password's is an empty string because that entry always exists.
    EXPECT_EQ(heard, (std::vector<std::string>{"s:1>2", "S:->new", "S:new>-",
                                               "inet/mailpassword:>secret"}));
    String value;
    EXPECT_TRUE(text->readText("INet", "MailPassword", value));
    EXPECT_EQ(value.str(), "secret");
    registry->close();
    // The INet header was there from the start; no password line has joined it.
    EXPECT_EQ(RegistryFixture::read(fixture.profile()), "[S]\nA=2\n[INet]\n");
}

/// Every part that read(cursor, limit) answers, joined, read in parts of limit bytes.
template <class Read>
std::string joinedParts(Read read, std::size_t limit) {
    std::string names;
    std::uint64_t cursor = 0;
    // The cursor starts at 0 and is passed by reference, so each call continues where the last one
    // stopped. An empty part is the only end of the loop; a reader that did not advance would
    // never finish.
    for (String part; !(part = read(cursor, limit)).IsEmpty();) {
        EXPECT_TRUE(part.view().ends_with('\0')) << "a part holds whole names";
        names += part.view();
    }
    return names;
}

TEST(EntryText, NameListsReadInPartsAreTheWholeLists) {
    // Repeated headers, a duplicate, a malformed header and entries of no section, to walk every
    // kind of record; the held password is listed after the file's names.
    const RegistryFixture fixture("[S]\nA=1\nB=2\n[T]\nC=3\n[S]\nA=dup\nD=4\n[bad\nE=5\n[U]\n");
    const XSimpleRegistryRef registry = fixture.open();
    const XEntryTextRef text = textOf(registry);
    // Both writes come before any list is read, so the lists mix names from the file with a
    // password held in memory and an entry added later.
    ASSERT_EQ(text->writeText("INet", "MailPassword", "pw"), EntryOutcome::done());
    ASSERT_EQ(text->writeText("T", "F", "6"), EntryOutcome::done());
    for (const std::string_view section : {"S"sv, "t"sv, "U"sv, "INet"sv, "missing"sv}) {
        const String whole = text->readEntryNames(section);
        // A limit of 1 is below the shortest name with its NUL, 2 bytes. The part must then exceed
        // the limit, because an empty one would end the list early. 65536 bytes hold each of these
        // lists whole.
        for (const std::size_t limit : {std::size_t{1}, std::size_t{3}, std::size_t{1} << 16}) {
            EXPECT_EQ(joinedParts(
                          [&](std::uint64_t& cursor, std::size_t bytes) {
                              return text->readEntryNamesFrom(section, cursor, bytes);
                          },
                          limit),
                      whole.view())
                << section << " in parts of " << limit;
        }
    }
    const String sections = text->readSectionNames();
    // S appears once despite its two headers, and the malformed header gives no section. U is
    // listed although it has no entries, and INet comes last, from the password alone.
    EXPECT_EQ(sections.view(), "S\0T\0U\0INet\0"sv);
    for (const std::size_t limit : {std::size_t{1}, std::size_t{4}, std::size_t{1} << 16}) {
        EXPECT_EQ(joinedParts(
                      [&](std::uint64_t& cursor, std::size_t bytes) {
                          return text->readSectionNamesFrom(cursor, bytes);
                      },
                      limit),
                  sections.view())
            << "in parts of " << limit;
    }
    registry->close();
    // A new cursor starts at the beginning, so the empty answer comes from the closed registry and
    // not from having reached the end of the list.
    std::uint64_t cursor = 0;
    EXPECT_TRUE(text->readSectionNamesFrom(cursor, 16).IsEmpty()) << "nothing once closed";
}

} // namespace
