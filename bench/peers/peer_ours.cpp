// Our peer: the profile cache for the shared workloads (load, lookup, save), and the workloads
// that only we have: the full registry stack (W4, "stack") and variable substitution (W5,
// "substitute").
//
// Usage: peer_ours load|lookup|save ... (as every peer), peer_ours stack <profile> <keys>,
//        peer_ours substitute <work-dir>
#include "bench/peers/PeerHarness.hpp"

#include "component/runtime/OUString.hpp"
#include "component/runtime/XMultiServiceFactory.hpp"
#include "component/runtime/XRegistryKey.hpp"
#include "component/runtime/XSimpleRegistry.hpp"
#include "profile/ProfileCache.hpp"
#include "registry/INIManager.hpp"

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

} // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::string_view(argv[1]) == "stack") {
        return runStack(argv[2], argv[3]);
    }
    return peers::runPeer<OursPeer>(argc, argv);
}
