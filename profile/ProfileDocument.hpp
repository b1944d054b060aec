// ProfileDocument is the in-memory model of one profile file: the file's bytes, one record per
// line in file order, the sections, and hash indexes from section and entry names to them. It
// keeps every line so that unchanged lines are written back byte for byte. Owned by OProfile;
// not locked, its owner serialises all calls. Names and values passed in must already be
// trimmed and storable (see ProfileSyntax).
#pragma once

#include "profile/NameIndex.hpp"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vos {

class ProfileDocument {
public:
    /// An empty profile.
    ProfileDocument();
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
    /// A section: its name (in sectionNames_, where lookups find it without touching the
    /// text), the line after which a new entry goes, and its entry lines.
    struct Section {
        std::size_t nameOffset;
        std::size_t nameLength;
        std::uint32_t anchor;
        std::vector<std::uint32_t> entries;
    };

    void parse();
    /// Appends the record of the line at [start, start + length) of the original text.
    void addLine(std::size_t start, std::size_t length, Ending ending);
    /// Turns the newest line, a "[" line, into the header of its section or a malformed line.
    void addHeader(std::string_view trimmed);
    /// Turns the newest line into an entry of the current section (or a shadowed duplicate).
    void addEntry(std::string_view name);

    [[nodiscard]] std::string_view lineText(std::uint32_t line) const;
    [[nodiscard]] std::string_view sectionName(const Section& section) const {
        return std::string_view(sectionNames_).substr(section.nameOffset, section.nameLength);
    }
    /// Adds a section of that name whose header is line; returns its index.
    std::uint32_t addSection(std::string_view name, std::uint32_t line);
    [[nodiscard]] std::string_view entryNameOf(std::uint32_t line) const;
    [[nodiscard]] std::uint32_t findSection(std::string_view name) const;
    [[nodiscard]] std::uint32_t findEntry(std::uint32_t section, std::string_view name) const;
    /// The line of the entry in section, or None; valueStart is then the offset of its value.
    [[nodiscard]] std::uint32_t findEntry(std::uint32_t section, std::string_view name,
                                          std::size_t& valueStart) const;
    [[nodiscard]] static std::uint64_t entryHash(std::uint32_t section, std::string_view name);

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
    bool containsNul_ = false;
    bool modified_ = false;
};

} // namespace vos
