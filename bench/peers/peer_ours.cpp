// Our peer: the profile cache for the shared workloads (load, lookup, save), and the workloads
// that only we have: the full registry stack (W4, "stack") and variable substitution (W5,
// "substitute").
//
// Usage: peer_ours load|lookup|save ... (as every peer), peer_ours stack <profile> <keys>,
//        peer_ours substitute <work-dir>
#include "bench/peers/PeerHarness.hpp"

#include "quellon/config/ConfigManager.hpp"
#include "quellon/profile/ProfileCache.hpp"
#include "quellon/registry/INIManager.hpp"
#include "quellon/runtime/OUString.hpp"
#include "quellon/runtime/TextConversion.hpp"
#include "quellon/runtime/XConfigManager.hpp"
#include "quellon/runtime/XMultiServiceFactory.hpp"
#include "quellon/runtime/XRegistryKey.hpp"
#include "quellon/runtime/XSimpleRegistry.hpp"

#include <fstream>

namespace {

class OursPeer {
public:
    static constexpr const char* name = "ours";
    static constexpr bool canSave = true;

    bool load(const char* path) { return cache_.open(path, vos::OProfile::TOption_ReadWrite); }

    /// The buffer getter with the 1024-byte buffer that the registry keys use.
    long lookup(const char* section, const char* entry) {
        if (!cache_.readString(section, entry, buffer_, sizeof buffer_, nullptr)) {
            return -1;
        }
        return static_cast<long>(std::strlen(buffer_));
    }

    std::string value(const char* section, const char* entry) {
        String text;
        return cache_.readValue(section, entry, text) ? text.str() : std::string();
    }

    bool update(const char* section, const char* entry, const char* value) {
        return cache_.writeString(section, entry, value);
    }

    bool save() { return cache_.flush(); }

private:
    ProfileCache cache_;
    char buffer_[1024];
};

/// The interface string of an ASCII name made of two parts joined by "/".
rtl::OUString keyPath(const char* section, const char* entry) {
    std::u16string units;
    units.reserve(std::strlen(section) + std::strlen(entry) + 1);
    for (const char* c = section; *c; ++c) {
        units += static_cast<char16_t>(static_cast<unsigned char>(*c));
    }
    units += u'/';
    for (const char* c = entry; *c; ++c) {
        units += static_cast<char16_t>(static_cast<unsigned char>(*c));
    }
    return rtl::OUString(std::move(units));
}

/// W4 through the registry: each read opens the entry key "Section/Entry" from the root key and
/// asks it for its string value, the way a client of the registry reads an entry.
class StackPeer {
public:
    bool load(const char* path) {
        registry_ = XSimpleRegistryRef(new INIManager(XMultiServiceFactoryRef()));
        registry_->open(rtl::OUString::createFromAscii(path), false, false);
        root_ = registry_->getRootKey();
        return root_.is();
    }

    long lookup(const char* section, const char* entry) {
        const XRegistryKeyRef key = root_->openKey(keyPath(section, entry));
        if (!key.is()) {
            return -1;
        }
        return static_cast<long>(key->getStringValue().getLength());
    }

private:
    XSimpleRegistryRef registry_;
    XRegistryKeyRef root_;
};

int runStack(const char* profile, const char* keysPath) {
    const std::vector<peers::Key> keys = peers::loadKeys(keysPath);
    const peers::LookupPlan plan(keys, 1'000'000);
    StackPeer peer;
    if (!peer.load(profile)) {
        std::fprintf(stderr, "ours: cannot open the registry on %s\n", profile);
        return 1;
    }
    peers::finish(peers::timeLookups(peer, plan));
}

/// The 1 KB text of W5: twenty variables of all fourteen kinds amid ordinary configuration text.
std::string substitutionText() {
    static constexpr const char* parts[] = {
        "Documents are opened from $(user)/documents and new ones start from the templates in ",
        "$(inst)/share/template, while the programs themselves run from $(prog). ",
        "The online help is found at $(insturl)/help/index.html, the user's start page at ",
        "$(userurl)/start.html and the program's own pages at $(progurl)/about.html. ",
        "External tools are searched for along $(path) before the bundled ones. ",
        "The interface speaks $(lang) (identifier $(langid), system language $(syslangid)), ",
        "and the dictionaries of $(vlang) are loaded first. ",
        "Bookmarks are kept at $(bmkdirurl), the work folder is $(workdirurl) and the explorer ",
        "shows $(expldirurl) at start. ",
        "Backups go to $(user)/backup, fonts come from $(inst)/share/fonts, the recent work ",
        "list points into $(workdirurl), the tool path is $(path), messages are shown in ",
        "$(lang) and the spelling uses the $(vlang) word lists. "};
    std::string text;
    for (const char* part : parts) {
        text += part;
    }
    const std::string filler = "Settings that are not listed here keep their defaults. ";
    while (text.size() < 1024) {
        text.append(filler, 0, 1024 - text.size());
    }
    return text;
}

/// Number of "$(" left in text.
std::size_t unresolved(const std::string& text) {
    std::size_t count = 0;
    for (std::size_t at = text.find("$("); at != std::string::npos; at = text.find("$(", at + 2)) {
        ++count;
    }
    return count;
}

/// W5: substituteVariables on the 1 KB text, with a profile that sets the language and the three
/// directory entries (themselves written with variables) and with the variable "path" set.
int runSubstitute(const char* workDir) {
    const std::string profile = std::string(workDir) + "/ours-w5.ini";
    std::ofstream(profile) << "[User]\nLanguage=1031\n\n[Directories]\n"
                              "Bookmark-Dir=$(user)/bookmarks\nWork-Path=$(user)/work\n"
                              "Explorer=$(inst)/explorer\n";
    ::setenv("path", "/usr/local/bin:/usr/bin:/bin", 1);
    auto* manager = new ConfigManager(XMultiServiceFactoryRef());
    const XConfigManagerRef reference(manager);
    manager->open(rtl::OUString::createFromAscii(profile.c_str()), false, false);
    const std::string plain = substitutionText();
    const rtl::OUString text = StringToOUString(String(plain));
    const std::string first = OUStringToString(reference->substituteVariables(text)).str();

    constexpr long long budgetNs = 2'000'000'000LL;
    std::size_t calls = 0;
    std::size_t length = 0;
    const long long start = peers::nowNs();
    while (calls < 200'000 && (calls % 256 != 0 || peers::nowNs() - start < budgetNs)) {
        length += reference->substituteVariables(text).getLength();
        ++calls;
    }
    const long long elapsed = peers::nowNs() - start;
    std::remove(profile.c_str());
    peers::finish("value=" + std::to_string(static_cast<double>(elapsed) / calls) +
                  " calls=" + std::to_string(calls) + " in_bytes=" + std::to_string(plain.size()) +
                  " variables=" + std::to_string(unresolved(plain)) +
                  " unresolved=" + std::to_string(unresolved(first)) +
                  " out_units=" + std::to_string(length / calls));
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::string_view(argv[1]) == "stack") {
        return runStack(argv[2], argv[3]);
    }
    if (argc == 3 && std::string_view(argv[1]) == "substitute") {
        return runSubstitute(argv[2]);
    }
    return peers::runPeer<OursPeer>(argc, argv);
}
