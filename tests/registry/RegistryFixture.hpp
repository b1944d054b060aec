// RegistryFixture gives one test a fresh temporary directory (removed with the fixture) with a
// profile file in it, and opens registries on it; the conversions and descriptions that the
// registry tests share come with it. Each test owns its own; no locking.
#pragma once

#include "quellon/registry/INIManager.hpp"
#include "quellon/runtime/InvalidRegistryException.hpp"
#include "quellon/runtime/InvalidValueException.hpp"
#include "quellon/runtime/TextConversion.hpp"
#include "quellon/runtime/XMultiServiceFactory.hpp"
#include "quellon/runtime/XRegistryKey.hpp"
#include "quellon/runtime/XSimpleRegistry.hpp"
#include "tests/support/Files.hpp"
#include "tests/support/ScratchDirectory.hpp"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>

/// The interface string of UTF-8 text.
inline rtl::OUString ou(const std::string& text) {
    return StringToOUString(String(text));
}

/// The UTF-8 text of an interface string.
inline std::string utf8(const rtl::OUString& text) {
    return OUStringToString(text).str();
}

/// "key <name>" for a key, "none" for an empty reference.
inline std::string describe(const XRegistryKeyRef& key) {
    return key.is() ? "key " + utf8(key->getKeyName()) : "none";
}

/// The names joined by ','.
inline std::string join(const Sequence<rtl::OUString>& names) {
    std::string joined;
    for (const auto& name : names) {
        joined += (joined.empty() ? "" : ",") + utf8(name);
    }
    return joined;
}

/// The keys' names joined by ',' ("none" for an empty element).
inline std::string join(const Sequence<XRegistryKeyRef>& keys) {
    std::string joined;
    for (const auto& key : keys) {
        joined += (joined.empty() ? "" : ",") + (key.is() ? utf8(key->getKeyName()) : "none");
    }
    return joined;
}

/// The profile as the registry shows it: "Section[entry=value,...]" for every listed section that
/// has entries, separated by blanks.
inline std::string dump(XRegistryKey& root) {
    std::string text;
    for (const auto& section : root.openKeys()) {
        std::string entries;
        for (const auto& entry : section->openKeys()) {
            entries += (entries.empty() ? "" : ",") + utf8(entry->getKeyName()) + "=" +
                       utf8(entry->getStringValue());
        }
        if (!entries.empty()) {
            text += (text.empty() ? "" : " ") + utf8(section->getKeyName()) + "[" + entries + "]";
        }
    }
    return text;
}

/// What call answered, or the name of the registry exception it raised.
inline std::string outcome(const std::function<std::string()>& call) {
    try {
        return call();
    } catch (const InvalidRegistryException& e) {
        return e.Message.isEmpty() && !e.Context.is() ? "InvalidRegistry" : "InvalidRegistry+";
    } catch (const InvalidValueException& e) {
        return e.Message.isEmpty() && !e.Context.is() ? "InvalidValue" : "InvalidValue+";
    }
}

class RegistryFixture {
public:
    /// The profile every registry test starts from unless it writes its own.
    static constexpr const char* Sample = "[Sec]\nEnt=val\nNum=5\n[Other]\nX=1\n";

    explicit RegistryFixture(const std::string& content = Sample)
        : profile_(scratch_.path() / "test.ini") {
        write(profile_, content);
    }
    RegistryFixture(const RegistryFixture&) = delete;
    RegistryFixture& operator=(const RegistryFixture&) = delete;

    [[nodiscard]] const std::filesystem::path& directory() const { return scratch_.path(); }
    [[nodiscard]] const std::filesystem::path& profile() const { return profile_; }

    /// A new registry (an INIManager with no service manager), not open.
    [[nodiscard]] static XSimpleRegistryRef makeRegistry() {
        return XSimpleRegistryRef(new INIManager(XMultiServiceFactoryRef()));
    }

    /// A new registry opened on path (the fixture's profile by default).
    [[nodiscard]] XSimpleRegistryRef open(bool readOnly = false, bool create = false) const {
        return openAt(profile_, readOnly, create);
    }
    [[nodiscard]] static XSimpleRegistryRef openAt(const std::filesystem::path& path,
                                                   bool readOnly = false, bool create = false) {
        XSimpleRegistryRef registry = makeRegistry();
        registry->open(ou(path.string()), readOnly, create);
        return registry;
    }

    static void write(const std::filesystem::path& path, const std::string& content) {
        writeFile(path, content);
    }
    [[nodiscard]] static std::string read(const std::filesystem::path& path) {
        return readFile(path);
    }

private:
    ScratchDirectory scratch_{"quellon-registry-"};
    std::filesystem::path profile_;
};
