// gen_profile writes the profile that every peer benchmark reads: sections of 25 entries with
// names and values of realistic lengths, a few comment lines, blank lines between sections. The
// output depends only on the target size (fixed seed), so every run and every machine measures
// the same bytes. Beside the profile it writes the list of its keys, one "section<TAB>entry" line
// each, from which the benchmarks draw their lookups and updates.
//
// With --small it writes instead the profile of W0, the size that applications live with: 8
// sections of 10 entries, each entry below a comment of a line or two, about 16 KB in all. Its
// names are those that every peer's syntax accepts (git's included: no "." in entry names).
//
// Usage: gen_profile <target-bytes> <profile> <keys>
//        gen_profile --small <profile> <keys>
#include "bench/peers/SplitMix.hpp"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

constexpr int entriesPerSection = 25;

constexpr std::array<std::string_view, 30> sectionPrefixes = {
    "Editor",  "Window",       "Print",   "Network",  "Proxy",  "Fonts",    "Toolbar", "Plugin",
    "Recent",  "Spell",        "Display", "Sound",    "Mail",   "Export",   "Import",  "Cache",
    "History", "Keyboard",     "Access",  "Calendar", "Charts", "Database", "Forms",   "Gallery",
    "Help",    "Presentation", "Macros",  "Sheet",    "Update", "Workspace"};

constexpr std::array<std::string_view, 8> sectionQualifiers = {
    "Main", "Dialog", "Options", "View", "Layout", "Settings", "Defaults", "State"};

constexpr std::array<std::string_view, 72> entryNames = {"Width",
                                                         "Height",
                                                         "PosX",
                                                         "PosY",
                                                         "Maximized",
                                                         "FontName",
                                                         "FontSize",
                                                         "FontWeight",
                                                         "ShowToolbar",
                                                         "ShowStatusBar",
                                                         "ShowRuler",
                                                         "AutoSave",
                                                         "AutoSaveInterval",
                                                         "LastDirectory",
                                                         "RecentFile",
                                                         "Proxy-Host",
                                                         "Proxy-Port",
                                                         "Language",
                                                         "Theme",
                                                         "Color.Background",
                                                         "Color.Text",
                                                         "Color.Selection",
                                                         "ZoomFactor",
                                                         "WordWrap",
                                                         "TabWidth",
                                                         "Encoding",
                                                         "LineEnding",
                                                         "BackupCount",
                                                         "BackupDir",
                                                         "ConfirmExit",
                                                         "Template-Dir",
                                                         "Bookmark-File",
                                                         "UserName",
                                                         "Company",
                                                         "Email",
                                                         "Server",
                                                         "Port",
                                                         "Timeout",
                                                         "RetryCount",
                                                         "UseSSL",
                                                         "Certificate",
                                                         "CacheSize",
                                                         "MaxEntries",
                                                         "SortOrder",
                                                         "SortColumn",
                                                         "ColumnWidths",
                                                         "VisibleColumns",
                                                         "DateFormat",
                                                         "TimeFormat",
                                                         "Currency",
                                                         "DecimalSeparator",
                                                         "Printer",
                                                         "PaperSize",
                                                         "Orientation",
                                                         "Margins.Top",
                                                         "Margins.Bottom",
                                                         "Margins.Left",
                                                         "Margins.Right",
                                                         "Copies",
                                                         "Duplex",
                                                         "Quality",
                                                         "Volume",
                                                         "Enabled",
                                                         "Version",
                                                         "InstallDate",
                                                         "LastCheck",
                                                         "Url",
                                                         "Icon",
                                                         "Shortcut",
                                                         "Command",
                                                         "HistorySize",
                                                         "StartupView"};

constexpr std::array<std::string_view, 40> words = {
    "document", "report",  "letter",  "summary", "draft",    "archive", "project", "budget",
    "invoice",  "notes",   "minutes", "agenda",  "contract", "slides",  "chart",   "table",
    "image",    "preview", "backup",  "export",  "template", "default", "custom",  "classic",
    "modern",   "compact", "wide",    "light",   "dark",     "serif",   "sans",    "mono",
    "north",    "south",   "office",  "home",    "shared",   "private", "daily",   "weekly"};

constexpr std::array<std::string_view, 8> extensions = {"txt", "odt", "ods", "pdf",
                                                        "png", "csv", "xml", "cfg"};

/// Appends one word of the vocabulary, chosen by the generator.
void appendWord(std::string& out, SplitMix& random) {
    out += words[random.below(words.size())];
}

/// Appends a Unix path of two to five directories ending in a file name.
void appendPath(std::string& out, SplitMix& random) {
    out += "/home/user";
    const std::uint64_t depth = 2 + random.below(4);
    for (std::uint64_t i = 0; i < depth; ++i) {
        out += '/';
        appendWord(out, random);
        if (random.below(3) == 0) {
            out += '-';
            out += std::to_string(random.below(1000));
        }
    }
    out += '.';
    out += extensions[random.below(extensions.size())];
}

/// Appends a value of one of the kinds that settings files hold: numbers, flags, paths, URLs,
/// short texts, dates and paths written with a variable.
void appendValue(std::string& out, SplitMix& random) {
    switch (random.below(10)) {
    case 0:
    case 1:
        out += std::to_string(random.below(100000));
        break;
    case 2:
        out += random.below(2) ? "true" : "false";
        break;
    case 3:
    case 4:
        appendPath(out, random);
        break;
    case 5:
        out += "https://www.";
        appendWord(out, random);
        out += ".example/";
        appendWord(out, random);
        out += '/';
        out += std::to_string(random.below(100000));
        break;
    case 6:
    case 7: {
        const std::uint64_t count = 1 + random.below(8);
        for (std::uint64_t i = 0; i < count; ++i) {
            if (i > 0) {
                out += ' ';
            }
            appendWord(out, random);
        }
        break;
    }
    case 8:
        out += std::to_string(2015 + random.below(10)) + '-' +
               std::to_string(10 + random.below(3)) + '-' + std::to_string(10 + random.below(19));
        break;
    default:
        out += random.below(2) ? "$(user)/" : "$(inst)/share/";
        appendWord(out, random);
        break;
    }
}

/// Appends one comment line of count words at least (and up to seven more).
void appendComment(std::string& out, SplitMix& random, std::uint64_t count = 3) {
    out += "# ";
    count += random.below(8);
    for (std::uint64_t i = 0; i < count; ++i) {
        if (i > 0) {
            out += ' ';
        }
        appendWord(out, random);
    }
    out += '\n';
}

/// Appends section number index, with its comments, header and entries, and its key list lines.
void appendSection(std::string& out, std::string& keys, SplitMix& random, std::uint64_t index) {
    if (random.below(5) == 0) {
        const std::uint64_t lines = 1 + random.below(3);
        for (std::uint64_t i = 0; i < lines; ++i) {
            appendComment(out, random);
        }
    }
    std::string name(sectionPrefixes[random.below(sectionPrefixes.size())]);
    if (random.below(2) == 0) {
        name += '.';
        name += sectionQualifiers[random.below(sectionQualifiers.size())];
    }
    name += '-';
    name += std::to_string(index);
    out += '[';
    out += name;
    out += "]\n";

    std::array<std::size_t, entryNames.size()> order{};
    for (std::size_t i = 0; i < order.size(); ++i) {
        order[i] = i;
    }
    for (int i = 0; i < entriesPerSection; ++i) {
        const std::size_t pick = i + random.below(order.size() - i);
        std::swap(order[i], order[pick]);
        if (random.below(25) == 0) {
            appendComment(out, random);
        }
        const std::string_view entry = entryNames[order[i]];
        out += entry;
        out += random.below(7) == 0 ? " = " : "=";
        appendValue(out, random);
        out += '\n';
        keys += name;
        keys += '\t';
        keys += entry;
        keys += '\n';
    }
    out += '\n';
}

constexpr int smallSections = 8;
constexpr int smallEntriesPerSection = 10;
constexpr std::size_t smallBytesPerEntry = 200;

/// Whether every peer's syntax takes the name as an entry name.
bool isPlainName(std::string_view name) {
    return name.find('.') == std::string_view::npos;
}

/// Appends section number index of the W0 profile: a comment, the header and ten entries, each
/// below a comment of a line or two that brings the section to about 200 bytes per entry.
void appendSmallSection(std::string& out, std::string& keys, SplitMix& random, int index) {
    appendComment(out, random, 6);
    const std::string name =
        std::string(sectionPrefixes[random.below(sectionPrefixes.size())]) + std::to_string(index);
    out += '[' + name + "]\n";
    std::array<bool, entryNames.size()> used{};
    for (int i = 0; i < smallEntriesPerSection; ++i) {
        std::size_t pick = random.below(entryNames.size());
        while (used[pick] || !isPlainName(entryNames[pick])) {
            pick = (pick + 1) % entryNames.size();
        }
        used[pick] = true;
        const std::size_t entryStart = out.size();
        appendComment(out, random, 8);
        if (out.size() - entryStart < smallBytesPerEntry - 60) {
            appendComment(out, random, 8);
        }
        out += entryNames[pick];
        out += '=';
        appendValue(out, random);
        out += '\n';
        keys += name + '\t' + std::string(entryNames[pick]) + '\n';
    }
    out += '\n';
}

/// Writes text to path; false when the file cannot be written completely.
bool writeFile(const char* path, const std::string& text) {
    std::FILE* file = std::fopen(path, "wb");
    if (!file) {
        return false;
    }
    const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    return std::fclose(file) == 0 && written;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: gen_profile <target-bytes> | --small <profile> <keys>\n");
        return 2;
    }
    SplitMix random(0x5eed2026);
    std::string profile = "# Settings of the office suite, generated for the peer benchmarks.\n";
    std::string keys;
    if (std::string_view(argv[1]) == "--small") {
        profile += "# Every section holds 10 entries.\n\n";
        for (int index = 1; index <= smallSections; ++index) {
            appendSmallSection(profile, keys, random, index);
        }
    } else {
        const std::uint64_t target = std::strtoull(argv[1], nullptr, 10);
        profile += "# Every section holds 25 entries.\n\n";
        profile.reserve(target + 4096);
        for (std::uint64_t index = 1; profile.size() < target; ++index) {
            appendSection(profile, keys, random, index);
        }
    }
    if (!writeFile(argv[2], profile) || !writeFile(argv[3], keys)) {
        std::fprintf(stderr, "gen_profile: cannot write %s or %s\n", argv[2], argv[3]);
        return 1;
    }
    return 0;
}
