// Listing at the root of a large profile: openKeys and getKeyNames must grow linearly with the
// number of sections.
#include "registry/INIManager.hpp"
#include "runtime/TextConversion.hpp"
#include "runtime/XMultiServiceFactory.hpp"
#include "runtime/XRegistryKey.hpp"
#include "runtime/XSimpleRegistry.hpp"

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

BENCHMARK(RootOpenKeys)->Arg(1000)->Arg(10000)->Complexity(benchmark::oN);
BENCHMARK(RootGetKeyNames)->Arg(1000)->Arg(10000)->Complexity(benchmark::oN);

} // namespace

BENCHMARK_MAIN();
