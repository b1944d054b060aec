// Fuzz target of the profile file model: the input is read as a profile file and written back
// unchanged (it must come back byte for byte), then changed by a few writes and removals that the
// input's last bytes choose, written, and read again. The second reading must show exactly what
// a simple reference model of the changes expects, every line the changes did not touch must be
// written back byte for byte and in order, and the heap used stays within a small multiple of
// the input. Every method of the byte census that sizes the parse must count and map the input
// alike, and the scanner must cut it into the lines that a byte-by-byte reading finds.
#include "fuzz/AllocationMeter.hpp"
#include "quellon/profile/detail/ByteCensus.hpp"
#include "quellon/profile/detail/LineScanner.hpp"
#include "quellon/profile/detail/ProfileDocument.hpp"
#include "quellon/profile/detail/ProfileSyntax.hpp"
#include "quellon/runtime/CaseFold.hpp"
#include "quellon/runtime/ProfileName.hpp"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace {

using vos::ProfileDocument;
using vos::ProfileSyntax;

/// Heap allowed per input byte, and on top of that for any input. A run holds two models of
/// the text and three copies of it; a model costs up to about 34 bytes per input byte (a file of
/// empty lines: one line record and index slot per byte, and vector growth), so the worst
/// inputs reach about 68 bytes per byte. Anything that grows faster than the input fails.
constexpr std::ptrdiff_t bytesPerInputByte = 80;
constexpr std::ptrdiff_t fixedBytes = 256 * 1024;
constexpr int maxChanges = 8;

struct Entry {
    std::string name;
    std::string value;
    friend bool operator==(const Entry&, const Entry&) = default;
};
struct Section {
    std::string name;
    std::vector<Entry> entries;
    friend bool operator==(const Section&, const Section&) = default;
};
/// What a profile shows through its lookups, in listing order.
using Model = std::vector<Section>;

/// One change, as numbers that are turned into names and a value once the profile is read.
struct ChangeCode {
    int kind; // 0: write, 1: remove
    bool existingSection;
    bool existingEntry;
    bool flipCase;
    std::size_t sectionPick;
    std::size_t entryPick;
    std::size_t valuePick;
    std::size_t valueOffset;
    std::size_t valueLength;
};

constexpr const char* fixedNames[] = {"S", "section", "New", "x y", "a.b", "\xC3\xA4", "zz"};
// Entry names may hold "[" and "]" after their first character, section names "[" and "=".
constexpr const char* fixedEntryNames[] = {"S", "New", "Name[de]", "Key[$e]", "x]", "\xC3\xA4"};
constexpr const char* fixedSectionNames[] = {"S", "section", "a=b", "[x", "#s", "x y", "zz"};
constexpr const char* fixedValues[] = {"",    "v",        " lead", "trail ", "\"q\"", "\"",
                                       "a=b", "[x]",      ";c",    "#",      "\t",    "\"\"",
                                       "  ",  "\xFF\xFE", "x\"",   "\"y"};

/// Reports a broken expectation and ends the process, so that libFuzzer records the input.
void require(bool holds, const char* what) {
    if (!holds) {
        std::fprintf(stderr, "profile document: %s\n", what);
        std::abort();
    }
}

/// Everything the document shows through its lookups.
Model modelOf(const ProfileDocument& document) {
    Model model;
    document.forEachSection([&](std::string_view name) {
        model.push_back(Section{std::string(name), {}});
    });
    for (Section& section : model) {
        document.forEachEntry(section.name, [&](std::string_view entry) {
            const auto value = document.value(section.name, entry);
            require(value.has_value(), "a listed entry has no value");
            section.entries.push_back(Entry{std::string(entry), std::string(*value)});
        });
    }
    return model;
}

/// The section of that name (ASCII case ignored), or null.
Section* sectionOf(Model& model, std::string_view name) {
    for (Section& section : model) {
        if (CaseFold::equal(section.name, name)) {
            return &section;
        }
    }
    return nullptr;
}

/// The index of the entry of that name in the section, or the number of entries.
std::size_t entryIndexOf(const Section& section, std::string_view name) {
    std::size_t index = 0;
    while (index < section.entries.size() && !CaseFold::equal(section.entries[index].name, name)) {
        ++index;
    }
    return index;
}

/// The profile bytes of a document.
std::string bytesOf(const ProfileDocument& document) {
    std::size_t size = 0;
    const std::unique_ptr<char[]> bytes = document.serialize(size);
    return std::string(bytes.get(), size);
}

/// A document read from a copy of text.
std::unique_ptr<ProfileDocument> documentOf(std::string_view text) {
    auto bytes = std::make_unique_for_overwrite<char[]>(text.empty() ? 1 : text.size());
    std::memcpy(bytes.get(), text.data(), text.size());
    return std::make_unique<ProfileDocument>(std::move(bytes), text.size());
}

/// name with the letter case of its ASCII letters turned round.
std::string flippedCase(std::string name) {
    for (char& c : name) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        } else if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return name;
}

ChangeCode readChange(FuzzedDataProvider& input) {
    ChangeCode code{};
    code.kind = input.ConsumeIntegralInRange(0, 1);
    code.existingSection = input.ConsumeBool();
    code.existingEntry = input.ConsumeBool();
    code.flipCase = input.ConsumeBool();
    code.sectionPick = input.ConsumeIntegral<std::uint8_t>();
    code.entryPick = input.ConsumeIntegral<std::uint8_t>();
    code.valuePick = input.ConsumeIntegral<std::uint8_t>();
    code.valueOffset = input.ConsumeIntegral<std::uint16_t>();
    code.valueLength = input.ConsumeIntegralInRange(0, 40);
    return code;
}

std::string sectionNameFor(const ChangeCode& code, const Model& model) {
    std::string name = code.existingSection && !model.empty()
                           ? model[code.sectionPick % model.size()].name
                       : code.sectionPick % 2 == 0
                           ? fixedNames[code.sectionPick / 2 % std::size(fixedNames)]
                           : fixedSectionNames[code.sectionPick / 2 % std::size(fixedSectionNames)];
    return code.flipCase ? flippedCase(name) : name;
}

std::string entryNameFor(const ChangeCode& code, Model& model, const std::string& section) {
    const Section* found = sectionOf(model, section);
    std::string name = code.existingEntry && found && !found->entries.empty()
                           ? found->entries[code.entryPick % found->entries.size()].name
                       : code.entryPick % 2 == 0
                           ? fixedNames[code.entryPick / 2 % std::size(fixedNames)]
                           : fixedEntryNames[code.entryPick / 2 % std::size(fixedEntryNames)];
    return code.flipCase ? flippedCase(name) : name;
}

/// A value from the fixed table or a piece of the profile text, which may be unstorable.
std::string valueFor(const ChangeCode& code, std::string_view text) {
    if (code.valuePick % 2 == 0 || text.empty()) {
        return fixedValues[code.valuePick / 2 % std::size(fixedValues)];
    }
    const std::size_t offset = code.valueOffset % text.size();
    return std::string(text.substr(offset, code.valueLength));
}

/// Applies one change to the document and to the reference model, checking its answer.
void apply(const ChangeCode& code, ProfileDocument& document, Model& model, std::string_view text,
           std::vector<std::string>& touched) {
    const std::string section = sectionNameFor(code, model);
    const std::string entry = entryNameFor(code, model, section);
    Section* expected = sectionOf(model, section);
    const std::size_t index = expected ? entryIndexOf(*expected, entry) : 0;
    const bool exists = expected && index < expected->entries.size();
    touched.push_back(entry);
    if (code.kind == 1) {
        require(document.remove(section, entry) == exists, "remove answered wrongly");
        if (exists) {
            expected->entries.erase(expected->entries.begin() + static_cast<std::ptrdiff_t>(index));
        }
        require(!document.value(section, entry), "a removed entry is still there");
        return;
    }
    const std::string value = valueFor(code, text);
    if (!ProfileSyntax::isStorableValue(value)) {
        return;
    }
    const bool differs = !exists || expected->entries[index].value != value;
    require(document.set(section, entry, value) == differs, "set answered wrongly");
    if (!expected) {
        model.push_back(Section{section, {}});
        expected = &model.back();
    }
    if (!exists) {
        expected->entries.push_back(Entry{entry, value});
    } else {
        expected->entries[index].value = value;
    }
    const auto stored = document.value(section, entry);
    require(stored && *stored == value, "a written value does not read back");
}

/// The lines of text, each with its line ending (LF, CRLF or a lone CR).
std::vector<std::string_view> linesOf(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (text[at] == '\n' || text[at] == '\r') {
            const bool crLf = text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n';
            at += crLf ? 1 : 0;
            lines.push_back(text.substr(start, at + 1 - start));
            start = at + 1;
        }
    }
    if (start < text.size()) {
        lines.push_back(text.substr(start));
    }
    return lines;
}

/// True when the line may be an entry line of one of the touched names.
bool mayBeTouched(std::string_view line, const std::vector<std::string>& touched) {
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) {
        return false;
    }
    const std::string_view name = ProfileName::trim(line.substr(0, equals));
    for (const std::string& entry : touched) {
        if (CaseFold::equal(name, entry)) {
            return true;
        }
    }
    return false;
}

/// Where line is in after from at, or npos. In a file without a final line ending (unended),
/// the line that ends up last is written without its ending.
std::size_t findLine(std::string_view after, std::string_view line, std::size_t at, bool unended) {
    const std::size_t found = after.find(line, at);
    if (found != std::string_view::npos || !unended) {
        return found;
    }
    const std::string_view text = line.substr(0, line.find_first_of("\r\n"));
    return after.ends_with(text) && after.size() - text.size() >= at ? after.size() - text.size()
                                                                     : std::string_view::npos;
}

/// Requires every line of before that no change touched to appear in after, in order. The
/// original last line of a file without a final line ending gains one when a line is added
/// after it, and it has none to search for.
void requireUntouchedLinesKept(std::string_view before, std::string_view after,
                               const std::vector<std::string>& touched) {
    const std::vector<std::string_view> lines = linesOf(before);
    const bool unended = !before.empty() && before.back() != '\n' && before.back() != '\r';
    std::size_t at = 0;
    for (const std::string_view line : lines) {
        if (mayBeTouched(line, touched)) {
            continue;
        }
        const std::size_t found = findLine(after, line, at, unended);
        require(found != std::string_view::npos, "an untouched line was not written back");
        at = found + std::min(line.size(), after.size() - found);
    }
}

/// Requires every census method that runs here to count and map text as the portable one does.
void requireCensusAgrees(const std::string& text) {
    using vos::ByteCensus;
    const std::size_t words = ByteCensus::mapWords(text.size());
    std::vector<std::uint64_t> portableMap(words);
    const ByteCensus::Counts portable =
        ByteCensus::scan(text.data(), text.size(), ByteCensus::Method::Word, portableMap.data());
    require(ByteCensus::of(text.data(), text.size(), ByteCensus::Method::Word) == portable,
            "the byte census counts differently with a map");
    for (const ByteCensus::Method method : {ByteCensus::Method::Sse2, ByteCensus::Method::Avx2}) {
        if (!ByteCensus::runs(method)) {
            continue;
        }
        std::vector<std::uint64_t> map(words);
        require(ByteCensus::scan(text.data(), text.size(), method, map.data()) == portable &&
                    map == portableMap,
                "the byte census methods count or map differently");
    }
}

/// Requires the scanner to cut text into the lines that a byte-by-byte reading finds, each with
/// its first "=".
void requireLinesAgree(const std::string& text) {
    using vos::LineScanner;
    LineScanner scanner(text.data(), text.size());
    std::size_t at = scanner.prefix();
    for (LineScanner::Line line{}; scanner.next(line);) {
        const std::size_t end = text.find_first_of("\r\n", at);
        const std::size_t stop = end == std::string::npos ? text.size() : end;
        const std::size_t equals = text.substr(at, stop - at).find('=');
        require(line.start == at && line.length == stop - at &&
                    line.equals == (equals == std::string::npos ? stop - at : equals),
                "the scanner cut a line differently");
        at = stop + LineScanner::bytesOf(line.ending).size();
    }
    require(at >= text.size(), "the scanner stopped before the end of the text");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    std::vector<ChangeCode> codes(input.ConsumeIntegralInRange(0, maxChanges));
    for (ChangeCode& code : codes) {
        code = readChange(input);
    }
    const std::string text = input.ConsumeRemainingBytesAsString();
    requireCensusAgrees(text);
    requireLinesAgree(text);

    static AllocationMeter meter;
    meter.start();
    {
        const std::unique_ptr<ProfileDocument> document = documentOf(text);
        require(bytesOf(*document) == text, "an unchanged profile was not written back as read");
        Model expected = modelOf(*document);
        std::vector<std::string> touched;
        for (const ChangeCode& code : codes) {
            apply(code, *document, expected, text, touched);
        }
        require(modelOf(*document) == expected, "the changed profile differs from the reference");
        const std::string saved = bytesOf(*document);
        const std::unique_ptr<ProfileDocument> reread = documentOf(saved);
        require(modelOf(*reread) == expected, "the saved profile reads back differently");
        require(bytesOf(*reread) == saved, "a saved profile was not written back as read");
        requireUntouchedLinesKept(text, saved, touched);
    }
    const std::ptrdiff_t peak = meter.peak();
    require(peak <= bytesPerInputByte * static_cast<std::ptrdiff_t>(text.size()) + fixedBytes,
            "the heap used is out of proportion to the input");
    return 0;
}
