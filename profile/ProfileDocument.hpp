// ProfileDocument is the in-memory model of one profile file: the file's bytes, one record per
// line in file order, the sections, and hash indexes from section and entry names to them. It
// keeps every line so that unchanged lines are written back byte for byte. Owned by OProfile;
// not locked, its owner serialises all calls. Names and values passed in must already be
// trimmed and storable (see ProfileSyntax).
#pragma once

#include "profile/CaseFold.hpp"
#include "profile/NameIndex.hpp"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vos {

class ProfileDocument {
public:
    /// The profile held by the size bytes of text.
    ProfileDocument(std::unique_ptr<char[]> text, std::size_t size);
    ProfileDocument(const ProfileDocument&) = delete;
    ProfileDocument& operator=(const ProfileDocument&) = delete;

    /// The value of the entry, or nothing; the view lasts until the next change.
    [[nodiscard]] std::optional<std::string_view> value(std::string_view section,
                                                        std::string_view entry) const;
    [[nodiscard]] bool hasSection(std::string_view section) const;
    /// Stores the value, adding section and entry when missing; false when it was stored already.
    bool set(std::string_view section, std::string_view entry, std::string_view value);
    /// Removes every line of the entry; false when there was none.
    bool remove(std::string_view section, std::string_view entry);

    /// Calls visit(name) for each section, in file order.
    template <typename Visit>
    void forEachSection(Visit visit) const {
        for (const Section& section : sections_) {
            visit(sectionName(section));
        }
    }
    /// Calls visit(name) for each entry of the section, in file order; nothing when missing.
    template <typename Visit>
    void forEachEntry(std::string_view section, Visit visit) const {
        const std::uint32_t id = findSection(section);
        if (id == NameIndex::None) {
            return;
        }
        for (const std::uint32_t line : sections_[id].entries) {
            if (lines_[line].kind == Entry) {
                visit(entryNameOf(line));
            }
        }
    }

    /// True when the model differs from the bytes it was made from or last saved as.
    [[nodiscard]] bool modified() const { return modified_; }
    /// Records that the model's bytes are now on disk.
    void markSaved() { modified_ = false; }
    /// Bytes of changed and added line text held besides the original text.
    [[nodiscard]] std::size_t addedTextSize() const { return added_.size(); }
    /// The file's bytes as the model holds them now.
    [[nodiscard]] std::unique_ptr<char[]> serialize(std::size_t& size) const;
    /// The size serialize() would answer now, kept up to date by every change.
    [[nodiscard]] std::size_t serializedSize() const { return serializedSize_; }
    /// The size serialize() would answer after set(section, entry, value).
    [[nodiscard]] std::size_t serializedSizeAfterSet(std::string_view section,
                                                     std::string_view entry,
                                                     std::string_view value) const;

private:
    enum Kind : std::uint8_t { Passive, Header, Entry, Shadowed, Removed };
    enum Ending : std::uint8_t { NoEnding, Lf, CrLf, Cr };

    /// One line: its text (in the original bytes or in added_), what it is, and its section.
    struct Line {
        std::uint64_t offset : 56;
        std::uint64_t kind : 3;
        std::uint64_t ending : 2;
        std::uint64_t added : 1;
        std::uint32_t length;
        std::uint32_t section;
    };
    /// A section: its name (in sectionNames_, each name followed by a NUL, where lookups find
    /// it through the section index's hint without touching the record or the text), the line
    /// after which a new entry goes, and its entry lines.
    struct Section {
        std::uint64_t hash; // of the name; entry hashes start from it
        std::size_t nameOffset;
        std::size_t nameLength;
        std::uint32_t anchor;
        std::vector<std::uint32_t> entries;
    };

    /// An entry line parsed but not yet in the entry index; its slot is being fetched.
    struct PendingEntry {
        std::uint64_t hash;
        std::uint32_t line;
        std::string_view name;
    };

    void parse();
    /// Appends the record of the line at [start, start + length) of the original text.
    void addLine(std::size_t start, std::size_t length, Ending ending);
    /// Turns the newest line, a "[" line, into the header of its section or a malformed line.
    void addHeader(std::string_view trimmed);
    /// Makes the newest line an entry of the current section; its index slot is fetched now
    /// and filled by indexPendingEntries(), which also tells entries from shadowed duplicates.
    void addEntry(std::string_view name);
    /// Stores the pending entry lines in the entry index in file order and sets their kind.
    void indexPendingEntries();

    [[nodiscard]] std::string_view lineText(std::uint32_t line) const;
    /// Where the text of line lies, as the entry index keeps it: offset and added_ flag.
    [[nodiscard]] std::uint64_t textHint(std::uint32_t line) const {
        return (std::uint64_t{lines_[line].offset} << 1) | lines_[line].added;
    }
    /// The text of a line of the given length at the place hint names.
    [[nodiscard]] std::string_view hintedText(std::uint64_t hint, std::uint32_t length) const {
        return {((hint & 1) != 0 ? added_.data() : text_.get()) + (hint >> 1), length};
    }
    [[nodiscard]] std::string_view sectionName(const Section& section) const {
        return std::string_view(sectionNames_).substr(section.nameOffset, section.nameLength);
    }
    /// Adds a section of that name whose header is line; returns its index.
    std::uint32_t addSection(std::string_view name, std::uint32_t line);
    [[nodiscard]] std::string_view entryNameOf(std::uint32_t line) const;
    [[nodiscard]] std::uint32_t findSection(std::string_view name) const {
        return findSection(name, CaseFold::hash(name));
    }
    /// The section of that name, whose hash is given, or None.
    [[nodiscard]] std::uint32_t findSection(std::string_view name, std::uint64_t hash) const;
    [[nodiscard]] std::uint32_t findEntry(std::uint32_t section, std::string_view name) const {
        std::size_t valueStart = 0;
        return findEntry(section, name, entryHash(section, name), valueStart);
    }
    /// The line of the entry of that name and hash in section, or None; valueStart is then the
    /// offset of its value in the line.
    [[nodiscard]] std::uint32_t findEntry(std::uint32_t section, std::string_view name,
                                          std::uint64_t hash, std::size_t& valueStart) const;
    /// The hash of an entry name in section. It depends on the section's name, not its index,
    /// so that a lookup can compute it before the section is found.
    [[nodiscard]] std::uint64_t entryHash(std::uint32_t section, std::string_view name) const {
        return CaseFold::hash(name, sections_[section].hash);
    }

    /// Stores text as the new text of line, which keeps its line ending.
    void replaceText(std::uint32_t line, const std::string& text);
    /// Adds a line holding text after line after (at the start when None); returns its index.
    std::uint32_t insertLine(std::uint32_t after, const std::string& text, Kind kind,
                             std::uint32_t section);
    /// Adds a section header at the end of the file; returns the new section's index.
    std::uint32_t appendSection(std::string_view name);
    void appendEntry(std::uint32_t section, std::string_view name, std::string_view value);

    std::unique_ptr<char[]> text_;
    std::size_t size_ = 0;
    std::size_t prefix_ = 0; // bytes of a byte-order mark before the first line
    std::string added_;
    std::vector<Line> lines_;
    std::vector<std::uint32_t> next_; // the line after each line in file order, or None
    std::uint32_t head_ = NameIndex::None;
    std::uint32_t tail_ = NameIndex::None;
    std::vector<Section> sections_;
    std::string sectionNames_;
    NameIndex sectionIndex_;
    NameIndex entryIndex_;
    Ending newline_ = Lf;
    std::uint32_t current_ = NameIndex::None; // the section being parsed
    // While parsing, entries wait here until their slots have been fetched in the background:
    // one cache miss per entry, overlapped with the parsing of the lines after it.
    std::array<PendingEntry, 32> pending_;
    std::size_t pendingCount_ = 0;
    bool containsNul_ = false;
    bool modified_ = false;
    std::size_t serializedSize_ = 0;
};

} // namespace vos
