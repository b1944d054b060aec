// Cost of substituteVariables on texts and directory entries that make it work hard. Each
// benchmark resolves one text per iteration through a ConfigManager on a generated profile and
// shows in a counter whether the result is the complete one, so that a figure can be read
// against the work it names:
// - ExplorerOfBookmarks/occurrences:N: Explorer = 3,000 x $(bmkdirurl), Bookmark-Dir = 9,000 x
//   $(path) with "path" unset (so the bookmark directory resolves to nothing that has a URL); the
//   text is N x $(expldirurl), each of which should become the URL of the Explorer entry (54 KB);
//   at N = 40,000 the growth bound of 1 MiB lets the first 19 resolve and leaves the rest.
// - DirectoryChain: 10,000 x $(workdirurl), where Work-Path = $(bmkdirurl), Bookmark-Dir =
//   $(expldirurl) and Explorer = $(user)/e; every occurrence should be resolved.
// - LongText: a text of 70,000 bytes with $(user) at both ends; counter "resolved" tells how many
//   of the two were replaced.
#include "quellon/runtime/TextConversion.hpp"
#include "quellon/runtime/XMultiServiceFactory.hpp"
#include "quellon/config/ConfigManager.hpp"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <unistd.h>

namespace {

/// text repeated count times.
std::string repeated(const std::string& text, std::int64_t count) {
    std::string all;
    all.reserve(text.size() * static_cast<std::size_t>(count));
    for (std::int64_t i = 0; i < count; ++i) {
        all += text;
    }
    return all;
}

/// A configuration manager on a temporary profile of the given [Directories] lines, with the
/// environment variable "path" unset and the current directory moved into the profile's
/// directory (so that URLs made of relative paths have the same length on every machine); the
/// directory, the variable and the current directory are restored when the object ends.
class DirectoriesProfile {
public:
    explicit DirectoriesProfile(const std::string& directories) {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "quellon-bench-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) {
            throw std::runtime_error("cannot make a temporary directory");
        }
        directory_ = pattern;
        const std::filesystem::path profile = directory_ / "subst.ini";
        std::ofstream(profile, std::ios::binary) << "[Directories]\n" << directories;
        if (const char* path = std::getenv("path")) {
            savedPath_ = path;
            hadPath_ = true;
        }
        unsetenv("path");
        savedDirectory_ = std::filesystem::current_path();
        std::filesystem::current_path(directory_);
        manager_ = Reference<ConfigManager>(new ConfigManager(XMultiServiceFactoryRef()));
        manager_->open(StringToOUString(String(profile.string())), true, false);
    }
    ~DirectoriesProfile() {
        manager_.clear();
        std::error_code ignored;
        std::filesystem::current_path(savedDirectory_, ignored);
        std::filesystem::remove_all(directory_, ignored);
        if (hadPath_) {
            setenv("path", savedPath_.c_str(), 1);
        }
    }
    DirectoriesProfile(const DirectoriesProfile&) = delete;
    DirectoriesProfile& operator=(const DirectoriesProfile&) = delete;

    /// The text with its variables resolved, in UTF-8.
    [[nodiscard]] std::string substitute(const rtl::OUString& text) const {
        return OUStringToString(manager_->substituteVariables(text)).str();
    }
    [[nodiscard]] std::string user() const { return directory_.string(); }

private:
    std::filesystem::path directory_;
    std::filesystem::path savedDirectory_;
    std::string savedPath_;
    bool hadPath_ = false;
    Reference<ConfigManager> manager_;
};

/// Resolves text once per iteration. Counter "complete" is 1 when the result no longer holds
/// unwanted (every occurrence that should be resolved was), "result_bytes" the result's length.
void resolveEach(benchmark::State& state, const DirectoriesProfile& profile,
                 const std::string& text, const std::string& unwanted) {
    const rtl::OUString input = StringToOUString(String(text));
    std::string result;
    for (auto _ : state) {
        result = profile.substitute(input);
    }
    state.counters["complete"] = result.find(unwanted) == std::string::npos ? 1 : 0;
    state.counters["result_bytes"] = static_cast<double>(result.size());
}

void ExplorerOfBookmarks(benchmark::State& state) {
    const DirectoriesProfile profile("Explorer=" + repeated("$(bmkdirurl)", 3000) +
                                     "\nBookmark-Dir=" + repeated("$(path)", 9000) + "\n");
    resolveEach(state, profile, repeated("$(expldirurl)", state.range(0)), "$(expldirurl)");
}
BENCHMARK(ExplorerOfBookmarks)
    ->ArgName("occurrences")
    ->Arg(1)
    ->Arg(3)
    ->Arg(40000)
    ->Unit(benchmark::kMillisecond);

void DirectoryChain(benchmark::State& state) {
    const DirectoriesProfile profile("Work-Path=$(bmkdirurl)\nBookmark-Dir=$(expldirurl)\n"
                                     "Explorer=$(user)/e\n");
    resolveEach(state, profile, repeated("$(workdirurl)", 10000), "$(");
}
BENCHMARK(DirectoryChain)->Unit(benchmark::kMillisecond);

void LongText(benchmark::State& state) {
    const DirectoriesProfile profile("");
    const std::string variable = "$(user)";
    const std::string text = variable + std::string(70000 - 2 * variable.size(), 'x') + variable;
    const rtl::OUString input = StringToOUString(String(text));
    std::string result;
    for (auto _ : state) {
        result = profile.substitute(input);
    }
    const bool first = result.starts_with(profile.user());
    const bool last = result.ends_with(profile.user());
    state.counters["resolved"] = static_cast<double>(first) + static_cast<double>(last);
}
BENCHMARK(LongText)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
