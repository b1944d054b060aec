// What the settings library's typed reads cost over the raw key stack and over the raw profile
// on the same profile: per call, get<int> and get<std::string> against openKey("Section/Entry")
// on the root key, getStringValue and the conversion to an 8-bit text (and to an int), and
// against OProfile::readString by section and entry (no registry, no keys) into a buffer, its
// text (and the int read from it). The settings library and the key stack go through the same
// configuration manager, loaded from the component beside the settings library; the raw profile
// is the core's own, linked into this program. And get<int> of an entry that lies beneath one or
// two layers that lack it (the user's profile, a defaults profile) against the one-layer get.
#include "quellon/settings/Settings.hpp"

#include "quellon/profile/OProfile.hpp"

#include "quellon/runtime/TextConversion.hpp"
#include "quellon/runtime/XRegistryKey.hpp"
#include "quellon/runtime/XSimpleRegistry.hpp"
#include "quellon/runtime/XSingleServiceFactory.hpp"
#include "quellon/settings/ComponentLibrary.hpp"

#include <benchmark/benchmark.h>

#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr int sections = 1000;
constexpr int entriesPerSection = 25;

/// A generated profile of 25,000 entries in a temporary directory, removed with the object, and
/// the keys "Section<i>/Entry<j>" that the reads visit in a scattered order, each also as its
/// section and entry name.
class Profile {
public:
    Profile() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "quellon-settings-bench-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) {
            throw std::runtime_error("cannot make a temporary directory");
        }
        directory_ = pattern;
        std::ofstream out(path(), std::ios::binary);
        for (int s = 0; s < sections; ++s) {
            out << "[Section" << s << "]\n";
            for (int e = 0; e < entriesPerSection; ++e) {
                out << "Entry" << e << '=' << s * entriesPerSection + e << '\n';
            }
        }
        std::ofstream(other(), std::ios::binary) << "[Other]\nEntry=1\n";
        for (int i = 0; i < 4096; ++i) {
            const unsigned mixed = static_cast<unsigned>(i) * 2654435761u;
            sections_.push_back("Section" + std::to_string(mixed % sections));
            entries_.push_back("Entry" + std::to_string((mixed >> 16) % entriesPerSection));
            keys_.push_back(sections_.back() + "/" + entries_.back());
        }
    }
    ~Profile() {
        std::error_code ignored;
        std::filesystem::remove_all(directory_, ignored);
    }
    Profile(const Profile&) = delete;
    Profile& operator=(const Profile&) = delete;

    [[nodiscard]] std::filesystem::path path() const { return directory_ / "bench.ini"; }
    /// A profile with one section that holds none of the keys, for the layers a get passes.
    [[nodiscard]] std::filesystem::path other() const { return directory_ / "other.ini"; }
    [[nodiscard]] const std::string& key(std::size_t i) const { return keys_[i % keys_.size()]; }
    [[nodiscard]] const char* section(std::size_t i) const {
        return sections_[i % sections_.size()].c_str();
    }
    [[nodiscard]] const char* entry(std::size_t i) const {
        return entries_[i % entries_.size()].c_str();
    }

private:
    std::filesystem::path directory_;
    std::vector<std::string> keys_;
    std::vector<std::string> sections_;
    std::vector<std::string> entries_;
};

const Profile& profile() {
    static const Profile shared;
    return shared;
}

/// The raw stack: the root key of a ConfigManager from the component, opened read-only.
XRegistryKeyRef rawRoot(XSimpleRegistryRef& registry) {
    const auto library = quellon::ComponentLibrary::locate({});
    XInterfaceRef made;
    library->getSmartFactory("com.dorvik.quellon.comp.extensions.ConfigManager",
                             XMultiServiceFactoryRef(), made);
    const XSingleServiceFactoryRef factory(made, USR_QUERY);
    registry = XSimpleRegistryRef(factory->createInstance(), USR_QUERY);
    registry->open(StringToOUString(String(profile().path().string())), true, false);
    return registry->getRootKey();
}

/// The raw stack's read of an entry's text.
std::string rawText(const XRegistryKeyRef& root, const std::string& key) {
    const XRegistryKeyRef entry = root->openKey(StringToOUString(String(key)));
    return entry.is() ? OUStringToString(entry->getStringValue()).str() : std::string();
}

void RawStackString(benchmark::State& state) {
    XSimpleRegistryRef registry;
    const XRegistryKeyRef root = rawRoot(registry);
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(rawText(root, profile().key(i++)));
    }
}
BENCHMARK(RawStackString);

void RawStackInt(benchmark::State& state) {
    XSimpleRegistryRef registry;
    const XRegistryKeyRef root = rawRoot(registry);
    std::size_t i = 0;
    for (auto _ : state) {
        const std::string text = rawText(root, profile().key(i++));
        int value = -1;
        std::from_chars(text.data(), text.data() + text.size(), value);
        benchmark::DoNotOptimize(value);
    }
}
BENCHMARK(RawStackInt);

/// The raw profile: the generated profile opened read-only by the profile component itself.
class RawProfile {
public:
    RawProfile() {
        if (!profile_.open(profile().path().c_str(), vos::OProfile::TOption_ReadOnly)) {
            throw std::runtime_error("cannot open the generated profile");
        }
    }

    /// The text of the i-th key's entry, read by section and entry name.
    [[nodiscard]] std::string text(std::size_t i) {
        char buffer[64];
        profile_.readString(profile().section(i), profile().entry(i), buffer, sizeof buffer,
                            nullptr);
        return buffer;
    }

private:
    vos::OProfile profile_;
};

void RawProfileString(benchmark::State& state) {
    RawProfile raw;
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(raw.text(i++));
    }
}
BENCHMARK(RawProfileString);

void RawProfileInt(benchmark::State& state) {
    RawProfile raw;
    std::size_t i = 0;
    for (auto _ : state) {
        const std::string text = raw.text(i++);
        int value = -1;
        std::from_chars(text.data(), text.data() + text.size(), value);
        benchmark::DoNotOptimize(value);
    }
}
BENCHMARK(RawProfileInt);

void SettingsGetString(benchmark::State& state) {
    const quellon::Settings settings =
        quellon::Settings::open(profile().path(), quellon::Options().readOnly(true));
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(settings.get(profile().key(i++), ""));
    }
}
BENCHMARK(SettingsGetString);

void SettingsGetInt(benchmark::State& state) {
    const quellon::Settings settings =
        quellon::Settings::open(profile().path(), quellon::Options().readOnly(true));
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(settings.get(profile().key(i++), -1));
    }
}
BENCHMARK(SettingsGetInt);

/// get<int> of an entry that only the lowest of layers profiles holds: the layers above it are
/// passed. One layer is SettingsGetInt.
void SettingsGetIntThroughLayers(benchmark::State& state) {
    quellon::Options options;
    options.readOnly(true);
    for (int passed = 2; passed < state.range(0); ++passed) {
        options.defaults(profile().other());
    }
    options.defaults(profile().path());
    const quellon::Settings settings = quellon::Settings::open(profile().other(), options);
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(settings.get(profile().key(i++), -1));
    }
}
BENCHMARK(SettingsGetIntThroughLayers)->ArgName("layers")->Arg(2)->Arg(3);

} // namespace

BENCHMARK_MAIN();
