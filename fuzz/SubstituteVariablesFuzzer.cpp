// Fuzz target of variable substitution: substituteVariables on arbitrary text, with a profile
// whose three directory entries, language entry and the environment variable "path" hold
// arbitrary text (so values may name each other, themselves, or grow). The run must end (libFuzzer
// reports a unit that takes too long), the result stays within the growth bound, a text without
// "$(" only passes through the system character set, and a closed manager gives its input back.
#include "quellon/config/ConfigManager.hpp"
#include "quellon/config/VariableSubstitution.hpp"
#include "quellon/runtime/TextConversion.hpp"
#include "quellon/runtime/XMultiServiceFactory.hpp"

#include "tests/support/ScratchDirectory.hpp"

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

constexpr std::size_t maxValueLength = 200;
/// How often a value may repeat its leading variables, so that entries can name each other
/// many times over.
constexpr int maxRepeats = 24;

/// Reports a broken promise and ends the process, so that libFuzzer records the input.
void require(bool holds, const char* what) {
    if (!holds) {
        std::fprintf(stderr, "substituteVariables: %s\n", what);
        std::abort();
    }
}

/// A value for a profile line: arbitrary bytes, with the ones that would end the line replaced,
/// after a variable or two, repeated, so that values name each other.
std::string valueFrom(FuzzedDataProvider& input) {
    constexpr const char* starts[] = {"",
                                      "$(workdirurl)",
                                      "$(bmkdirurl)",
                                      "$(expldirurl)",
                                      "$(path)",
                                      "$(user)",
                                      "$(inst)/",
                                      "$($(prog))",
                                      "$(VLANG)$(",
                                      "$(lang)$(langid)$(syslangid)"};
    const std::string start =
        starts[input.ConsumeIntegralInRange<std::size_t>(0, std::size(starts) - 1)];
    std::string value;
    for (int count = input.ConsumeIntegralInRange(1, maxRepeats); count > 0; --count) {
        value += start;
    }
    value += input.ConsumeRandomLengthString(maxValueLength);
    for (char& c : value) {
        c = (c == '\r' || c == '\n' || c == '\0') ? '$' : c;
    }
    return value;
}

/// An interface text from the input: UTF-8 bytes or raw UTF-16 units.
rtl::OUString textFrom(FuzzedDataProvider& input) {
    if (input.ConsumeBool()) {
        std::u16string units;
        for (int count = input.ConsumeIntegralInRange(0, 64); count > 0; --count) {
            units += static_cast<char16_t>(input.ConsumeIntegral<std::uint16_t>());
        }
        return rtl::OUString(std::move(units));
    }
    return StringToOUString(String(input.ConsumeRandomLengthString(4096)));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const ScratchDirectory directory("quellon-fuzz-substitute-",
                                            ScratchDirectory::inMemoryBase());
    static const std::string path = (directory.path() / "profile.ini").string();
    FuzzedDataProvider input(data, size);
    {
        std::ofstream profile(path, std::ios::binary | std::ios::trunc);
        profile << "[User]\nLanguage=" << valueFrom(input) << "\n[Directories]\n"
                << "Bookmark-Dir=" << valueFrom(input) << "\nWork-Path=" << valueFrom(input)
                << "\nExplorer=" << valueFrom(input) << "\n";
    }
    const std::string environment = valueFrom(input);
    setenv("path", environment.c_str(), 1);
    const rtl::OUString text = textFrom(input);

    const Reference<ConfigManager> manager(new ConfigManager(XMultiServiceFactoryRef()));
    require(manager->substituteVariables(text) == text, "a closed manager changed the text");
    manager->open(StringToOUString(String(path)), true, false);
    const rtl::OUString result = manager->substituteVariables(text);
    const String eightBit = OUStringToString(text);
    require(OUStringToString(result).Len() <= eightBit.Len() + VariableSubstitution::MaxGrowth,
            "the result grew past the bound");
    if (eightBit.view().find("$(") == std::string_view::npos) {
        require(result == StringToOUString(eightBit), "a text without variables changed");
    }
    manager->close();
    require(manager->substituteVariables(text) == text, "a closed manager changed the text");
    return 0;
}
