// Fuzz target of the registry keys: arbitrary names go through openKey, createKey, deleteKey and
// getResolvedName (and the other key operations) at the root and at section and entry keys of a
// registry on a small profile. Besides crashes and sanitizer reports it checks what the keys
// promise: only the two registry exceptions are raised, InvalidRegistryException only by a key
// that is not valid; getResolvedName finds exactly what openKey finds; an entry created is there
// and an entry deleted is gone; and what the registry shows survives closing and reopening.
#include "quellon/profile/detail/ProfileSyntax.hpp"
#include "quellon/registry/INIManager.hpp"
#include "quellon/runtime/InvalidRegistryException.hpp"
#include "quellon/runtime/InvalidValueException.hpp"
#include "quellon/runtime/KnownKeys.hpp"
#include "quellon/runtime/TextConversion.hpp"
#include "quellon/runtime/XMultiServiceFactory.hpp"
#include "quellon/runtime/XRegistryKey.hpp"
#include "quellon/runtime/XSimpleRegistry.hpp"

#include "tests/support/ScratchDirectory.hpp"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace {

constexpr int maxOperations = 24;
constexpr std::size_t maxKeys = 8;

/// The profile every run starts from: watched keys, the password section, duplicates, names in
/// two letter cases, a name holding "/", and a malformed header.
constexpr const char* sampleProfile = "; sample\n"
                                      "[Directories]\n"
                                      "Work-Path=$(user)/work\n"
                                      "Bookmark-Dir = \" spaced \"\n"
                                      "[INet]\n"
                                      "Server=mail\n"
                                      "[Sec]\n"
                                      "Ent=val\n"
                                      "ent=shadowed\n"
                                      "a/b=slash\n"
                                      "[sec]\n"
                                      "Late=1\n"
                                      "[bad\n"
                                      "hidden=1\n"
                                      "[Empty]\n";

constexpr const char* nameParts[] = {
    "Directories", "Work-Path", "Bookmark-Dir", "Explorer", "INet", "MailPassword",
    "Sec",         "SEC",       "Ent",          "a",        "b",    "Late",
    "bad",         "Empty",     "New",          "",         " ",    "x=y",
    "[z]",         ";c",        "Name[de]",     "a]"};

/// Reports a broken promise and ends the process, so that libFuzzer records the input.
void require(bool holds, const char* what) {
    if (!holds) {
        std::fprintf(stderr, "registry keys: %s\n", what);
        std::abort();
    }
}

/// The profile file of this process.
const std::filesystem::path& profilePath() {
    static const ScratchDirectory directory("quellon-fuzz-registry-",
                                            ScratchDirectory::inMemoryBase());
    static const std::filesystem::path path = directory.path() / "profile.ini";
    return path;
}

/// A name from the input: UTF-8 bytes (invalid ones decode losslessly), raw UTF-16 units (lone
/// surrogates included), or known parts joined by "/".
rtl::OUString nameFrom(FuzzedDataProvider& input) {
    switch (input.ConsumeIntegralInRange(0, 2)) {
    case 0:
        return StringToOUString(String(input.ConsumeRandomLengthString(64)));
    case 1: {
        std::u16string units;
        for (int count = input.ConsumeIntegralInRange(0, 16); count > 0; --count) {
            units += static_cast<char16_t>(input.ConsumeIntegral<std::uint16_t>());
        }
        return rtl::OUString(std::move(units));
    }
    default: {
        std::string name;
        for (int count = input.ConsumeIntegralInRange(1, 4); count > 0; --count) {
            name +=
                std::string(name.empty() ? "" : "/") +
                nameParts[input.ConsumeIntegralInRange<std::size_t>(0, std::size(nameParts) - 1)];
        }
        return StringToOUString(String(name));
    }
    }
}

/// The number of parts of a name, counting "/" separators as the keys do.
std::size_t partsOf(const rtl::OUString& name) {
    std::size_t parts = name.getLength() == 0 ? 0 : 1;
    for (std::size_t at = 0; at < name.getLength(); ++at) {
        parts += name.getStr()[at] == u'/' ? 1 : 0;
    }
    return parts;
}

/// Everything the registry shows: each listed section with its entries and their values.
using Snapshot = std::map<rtl::OUString, std::map<rtl::OUString, rtl::OUString>>;

Snapshot snapshotOf(const XRegistryKeyRef& root) {
    Snapshot snapshot;
    for (const XRegistryKeyRef& section : root->openKeys()) {
        auto& entries = snapshot[section->getKeyName()];
        for (const XRegistryKeyRef& entry : section->openKeys()) {
            entries[entry->getKeyName()] = entry->getStringValue();
        }
    }
    return snapshot;
}

/// Runs the registry operations that the input chooses on the keys made so far.
class Session {
public:
    Session(FuzzedDataProvider& input, const XSimpleRegistryRef& registry)
        : input_(input)
        , registry_(registry) {
        keys_.push_back(registry_->getRootKey());
    }

    void runOne() {
        const XRegistryKeyRef key =
            keys_[input_.ConsumeIntegralInRange<std::size_t>(0, keys_.size() - 1)];
        const bool valid = key->isValid();
        try {
            operate(key, input_.ConsumeIntegralInRange(0, 12));
        } catch (const InvalidRegistryException&) {
            require(!valid, "a valid key raised InvalidRegistryException");
        } catch (const InvalidValueException&) {
        }
    }

private:
    void operate(const XRegistryKeyRef& key, int operation) {
        switch (operation) {
        case 0:
            keep(key->openKey(nameFrom(input_)));
            break;
        case 1:
            create(key, nameFrom(input_));
            break;
        case 2:
            remove(key, nameFrom(input_));
            break;
        case 3:
            resolve(key, nameFrom(input_));
            break;
        case 4:
            list(key);
            break;
        case 5:
            key->closeKey();
            require(!key->isValid() && key->getKeyName().getLength() == 0,
                    "a closed key is still valid or named");
            break;
        case 6:
            key->setStringValue(nameFrom(input_));
            break;
        case 7:
            static_cast<void>(key->getStringValue());
            break;
        case 8:
            static_cast<void>(key->getValueType());
            static_cast<void>(key->getKeyType(nameFrom(input_)));
            static_cast<void>(key->getLinkTarget(nameFrom(input_)));
            break;
        case 9:
            require(!key->createLink(nameFrom(input_), nameFrom(input_)), "a link was made");
            key->deleteLink(nameFrom(input_));
            break;
        case 10:
            keys_.push_back(registry_->getRootKey());
            break;
        case 11:
            static_cast<void>(key->getAsciiValue());
            break;
        default:
            static_cast<void>(key->isReadOnly());
            break;
        }
        if (keys_.size() > maxKeys) {
            keys_.erase(keys_.begin() + 1);
        }
    }

    void keep(const XRegistryKeyRef& key) {
        if (key.is()) {
            keys_.push_back(key);
        }
    }

    /// Whether name, given to key, names an entry: two parts or more at the root, one part or
    /// more at a section key. (Entry keys find nothing, so the checks hold for them too.)
    static bool namesEntry(const XRegistryKeyRef& key, const rtl::OUString& name) {
        return partsOf(name) >= (key->getKeyName().getLength() == 0 ? 2 : 1);
    }

    /// Whether name, given to key, names the mail password (in any spelling the file matches:
    /// blanks around the names trimmed, ASCII case ignored), which always reads as existing.
    static bool namesPassword(const XRegistryKeyRef& key, const rtl::OUString& name) {
        const std::string keyName = OUStringToString(key->getKeyName()).str();
        const std::string full =
            (keyName.empty() ? "" : keyName + "/") + OUStringToString(name).str() + "/";
        const std::string_view path(full);
        const std::size_t slash = path.find('/');
        const std::size_t end = path.find('/', slash + 1);
        return end != std::string_view::npos &&
               KnownKeys::isPassword(path.substr(0, slash),
                                     path.substr(slash + 1, end - slash - 1));
    }

    void create(const XRegistryKeyRef& key, const rtl::OUString& name) {
        const XRegistryKeyRef made = key->createKey(name);
        keep(made);
        if (made.is() && namesEntry(key, name)) {
            require(key->openKey(name).is(), "a created entry cannot be opened");
        }
    }

    void remove(const XRegistryKeyRef& key, const rtl::OUString& name) {
        const bool readOnly = key->isReadOnly();
        key->deleteKey(name);
        if (!readOnly && namesEntry(key, name) && !namesPassword(key, name)) {
            require(!key->openKey(name).is(), "a deleted entry can still be opened");
        }
    }

    void resolve(const XRegistryKeyRef& key, const rtl::OUString& name) {
        const bool resolved = key->getResolvedName(name).getLength() > 0;
        const bool opened = key->openKey(name).is();
        require(resolved == opened, "getResolvedName and openKey disagree");
    }

    void list(const XRegistryKeyRef& key) {
        const Sequence<XRegistryKeyRef> keys = key->openKeys();
        const Sequence<rtl::OUString> names = key->getKeyNames();
        require(keys.getLen() == names.getLen(), "openKeys and getKeyNames disagree");
        for (std::size_t index = 0; index < keys.getLen(); ++index) {
            require(keys[index].is() && keys[index]->getKeyName() == names[index],
                    "a listed key has another name");
        }
    }

    FuzzedDataProvider& input_;
    XSimpleRegistryRef registry_;
    std::vector<XRegistryKeyRef> keys_;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    const rtl::OUString path = StringToOUString(String(profilePath().string()));
    std::ofstream(profilePath(), std::ios::binary | std::ios::trunc) << sampleProfile;

    XSimpleRegistryRef registry(new INIManager(XMultiServiceFactoryRef()));
    const bool readOnly = input.ConsumeIntegralInRange(0, 7) == 0;
    registry->open(path, readOnly, false);
    {
        Session session(input, registry);
        for (int count = 0; count < maxOperations && input.remaining_bytes() > 0; ++count) {
            session.runOne();
        }
    }
    const Snapshot before = snapshotOf(registry->getRootKey());
    registry->close();
    registry->open(path, true, false);
    require(snapshotOf(registry->getRootKey()) == before,
            "the profile reads back differently after closing");
    registry->close();
    return 0;
}
