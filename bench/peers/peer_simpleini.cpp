// The SimpleIni peer: CSimpleIniA with its default settings (names matched without regard to
// case, comments kept with the entry that follows them), saved with SaveFile over the loaded file.
#include "bench/peers/PeerHarness.hpp"

// Debian builds SimpleIni as a library with the ICU converter; the header must agree with it.
#define SI_CONVERT_ICU
#include <SimpleIni.h>

namespace {

class SimpleIniPeer {
public:
    static constexpr const char* name = "SimpleIni";
    static constexpr bool canSave = true;

    bool load(const char* path) {
        path_ = path;
        return ini_.LoadFile(path) >= 0;
    }

    long lookup(const char* section, const char* entry) {
        const char* found = ini_.GetValue(section, entry, nullptr);
        return found ? static_cast<long>(std::strlen(found)) : -1;
    }

    std::string value(const char* section, const char* entry) {
        const char* found = ini_.GetValue(section, entry, nullptr);
        return found ? found : "";
    }

    bool update(const char* section, const char* entry, const char* value) {
        return ini_.SetValue(section, entry, value) >= 0;
    }

    bool save() { return ini_.SaveFile(path_.c_str()) >= 0; }

private:
    CSimpleIniA ini_;
    std::string path_;
};

} // namespace

int main(int argc, char** argv) {
    return peers::runPeer<SimpleIniPeer>(argc, argv);
}
