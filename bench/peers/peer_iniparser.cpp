// The iniparser peer: iniparser_load into its dictionary, lookups by "section:entry" (the
// library lower-cases the key), changes with iniparser_set and the save with iniparser_dump_ini
// into the loaded file, which is how iniparser's users write a file back.
#include "bench/peers/PeerHarness.hpp"

#include <iniparser/iniparser.h>

namespace {

class IniparserPeer {
public:
    static constexpr const char* name = "iniparser";
    static constexpr bool canSave = true;

    IniparserPeer() = default;
    IniparserPeer(const IniparserPeer&) = delete;
    IniparserPeer& operator=(const IniparserPeer&) = delete;
    ~IniparserPeer() {
        if (dictionary_) {
            iniparser_freedict(dictionary_);
        }
    }

    bool load(const char* path) {
        path_ = path;
        dictionary_ = iniparser_load(path);
        return dictionary_ != nullptr;
    }

    long lookup(const char* section, const char* entry) {
        const char* found = iniparser_getstring(dictionary_, makeKey(section, entry), nullptr);
        return found ? static_cast<long>(std::strlen(found)) : -1;
    }

    std::string value(const char* section, const char* entry) {
        const char* found = iniparser_getstring(dictionary_, makeKey(section, entry), nullptr);
        return found ? found : "";
    }

    bool update(const char* section, const char* entry, const char* value) {
        return iniparser_set(dictionary_, makeKey(section, entry), value) == 0;
    }

    bool save() {
        std::FILE* file = std::fopen(path_.c_str(), "w");
        if (!file) {
            return false;
        }
        iniparser_dump_ini(dictionary_, file);
        return std::fclose(file) == 0;
    }

private:
    /// "section:entry", built in a reused buffer.
    const char* makeKey(const char* section, const char* entry) {
        key_.assign(section);
        key_ += ':';
        key_ += entry;
        return key_.c_str();
    }

    dictionary* dictionary_ = nullptr;
    std::string path_;
    std::string key_;
};

} // namespace

int main(int argc, char** argv) {
    return peers::runPeer<IniparserPeer>(argc, argv);
}
