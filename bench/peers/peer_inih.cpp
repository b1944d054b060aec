// The inih peer: the C parser with the handler that an inih user writes, storing every value in
// a hash map keyed by the lower-cased section and name (the convention of inih's own C++ reader).
// inih cannot write files, so it takes no part in the save workload.
#include "bench/peers/PeerHarness.hpp"

#include <ini.h>

#include <cctype>
#include <unordered_map>

namespace {

class InihPeer {
public:
    static constexpr const char* name = "inih";
    static constexpr bool canSave = false;

    bool load(const char* path) { return ini_parse(path, &InihPeer::store, this) == 0; }

    long lookup(const char* section, const char* entry) {
        const auto found = values_.find(makeKey(section, entry));
        return found == values_.end() ? -1 : static_cast<long>(found->second.size());
    }

    std::string value(const char* section, const char* entry) {
        const auto found = values_.find(makeKey(section, entry));
        return found == values_.end() ? std::string() : found->second;
    }

    bool update(const char*, const char*, const char*) { return false; }
    bool save() { return false; }

private:
    /// The handler called for every entry; a later duplicate replaces the value, as in inih's
    /// own reader.
    static int store(void* user, const char* section, const char* entry, const char* value) {
        auto* self = static_cast<InihPeer*>(user);
        self->values_[self->makeKey(section, entry)] = value;
        return 1;
    }

    /// "section=entry", lower-cased, built in a reused buffer.
    const std::string& makeKey(const char* section, const char* entry) {
        key_.clear();
        for (const char* c = section; *c; ++c) {
            key_ += static_cast<char>(std::tolower(static_cast<unsigned char>(*c)));
        }
        key_ += '=';
        for (const char* c = entry; *c; ++c) {
            key_ += static_cast<char>(std::tolower(static_cast<unsigned char>(*c)));
        }
        return key_;
    }

    std::unordered_map<std::string, std::string> values_;
    std::string key_;
};

} // namespace

int main(int argc, char** argv) {
    return peers::runPeer<InihPeer>(argc, argv);
}
