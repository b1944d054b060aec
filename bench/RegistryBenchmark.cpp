// Listing at the root of a large profile: openKeys and getKeyNames must grow linearly with the
// number of sections. Deleting a section of n entries through the root key, with the save that
// follows, must grow linearly with n.
#include "quellon/registry/INIManager.hpp"
#include "quellon/runtime/TextConversion.hpp"
#include "quellon/runtime/XMultiServiceFactory.hpp"
#include "quellon/runtime/XRegistryKey.hpp"
#include "quellon/runtime/XSimpleRegistry.hpp"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

namespace {

/// A temporary profile of sections "Section<i>", each with one entry, opened in a registry;
/// the directory goes with the object.
class LargeProfile {
public:
    explicit LargeProfile(std::int64_t sections) {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "quellon-bench-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) {
            throw std::runtime_error("cannot make a temporary directory");
        }
        directory_ = pattern;
        const std::filesystem::path profile = directory_ / "large.ini";
        {
            std::ofstream out(profile, std::ios::binary);
            for (std::int64_t i = 0; i < sections; ++i) {
                out << "[Section" << i << "]\nEntry=value " << i << "\n";
            }
        }
        registry_ = XSimpleRegistryRef(new INIManager(XMultiServiceFactoryRef()));
        registry_->open(StringToOUString(String(profile.string())), true, false);
        root_ = registry_->getRootKey();
    }
    ~LargeProfile() {
        root_.clear();
        registry_.clear();
        std::error_code ignored;
        std::filesystem::remove_all(directory_, ignored);
    }
    LargeProfile(const LargeProfile&) = delete;
    LargeProfile& operator=(const LargeProfile&) = delete;

    [[nodiscard]] XRegistryKey& root() const { return *root_; }

private:
    std::filesystem::path directory_;
    XSimpleRegistryRef registry_;
    XRegistryKeyRef root_;
};

void RootOpenKeys(benchmark::State& state) {
    const LargeProfile profile(state.range(0));
    for (auto _ : state) {
        const Sequence<XRegistryKeyRef> keys = profile.root().openKeys();
        if (static_cast<std::int64_t>(keys.getLen()) != state.range(0)) {
            state.SkipWithError("wrong number of keys");
        }
        benchmark::DoNotOptimize(keys.getConstArray());
    }
    state.SetComplexityN(state.range(0));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void RootGetKeyNames(benchmark::State& state) {
    const LargeProfile profile(state.range(0));
    for (auto _ : state) {
        const Sequence<rtl::OUString> names = profile.root().getKeyNames();
        if (static_cast<std::int64_t>(names.getLen()) != state.range(0)) {
            state.SkipWithError("wrong number of names");
        }
        benchmark::DoNotOptimize(names.getConstArray());
    }
    state.SetComplexityN(state.range(0));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

/// Deletes section "S" of n entries (with a comment every tenth line) and closes the registry,
/// which saves the file; the profile is written afresh, untimed, before each round.
void SectionDelete(benchmark::State& state) {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "quellon-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        state.SkipWithError("cannot make a temporary directory");
        return;
    }
    const std::filesystem::path directory = pattern;
    const std::filesystem::path profile = directory / "section.ini";
    std::string text = "[Before]\nkeep=1\n[S]\n";
    for (std::int64_t i = 0; i < state.range(0); ++i) {
        text += (i % 10 == 0 ? "; group " + std::to_string(i) + "\n" : "") + "key" +
                std::to_string(i) + "=value " + std::to_string(i) + "\n";
    }
    text += "[After]\nkeep=2\n";
    for (auto _ : state) {
        state.PauseTiming();
        std::ofstream(profile, std::ios::binary | std::ios::trunc) << text;
        XSimpleRegistryRef registry(new INIManager(XMultiServiceFactoryRef()));
        registry->open(StringToOUString(String(profile.string())), false, false);
        state.ResumeTiming();
        registry->getRootKey()->deleteKey(u"S");
        registry->close();
    }
    std::error_code ignored;
    std::filesystem::remove_all(directory, ignored);
    state.SetComplexityN(state.range(0));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

BENCHMARK(RootOpenKeys)->Arg(1000)->Arg(10000)->Complexity(benchmark::oN);
BENCHMARK(RootGetKeyNames)->Arg(1000)->Arg(10000)->Complexity(benchmark::oN);
BENCHMARK(SectionDelete)
    ->Arg(10000)
    ->Arg(40000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

} // namespace

BENCHMARK_MAIN();
