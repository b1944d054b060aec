// The GLib peer: GKeyFile loaded with G_KEY_FILE_KEEP_COMMENTS (without it GKeyFile drops every
// comment on save, and keeping them is the work that ours does too), raw values through
// g_key_file_get_value, changes with g_key_file_set_value and the save with
// g_key_file_save_to_file over the loaded file.
#include "bench/peers/PeerHarness.hpp"

#include <glib.h>

namespace {

class GKeyFilePeer {
public:
    static constexpr const char* name = "GKeyFile";
    static constexpr bool canSave = true;

    GKeyFilePeer()
        : keyFile_(g_key_file_new()) {}
    GKeyFilePeer(const GKeyFilePeer&) = delete;
    GKeyFilePeer& operator=(const GKeyFilePeer&) = delete;
    ~GKeyFilePeer() { g_key_file_free(keyFile_); }

    bool load(const char* path) {
        path_ = path;
        return g_key_file_load_from_file(keyFile_, path, G_KEY_FILE_KEEP_COMMENTS, nullptr);
    }

    long lookup(const char* section, const char* entry) {
        gchar* found = g_key_file_get_value(keyFile_, section, entry, nullptr);
        if (!found) {
            return -1;
        }
        const long length = static_cast<long>(std::strlen(found));
        g_free(found);
        return length;
    }

    std::string value(const char* section, const char* entry) {
        gchar* found = g_key_file_get_value(keyFile_, section, entry, nullptr);
        std::string text = found ? found : "";
        g_free(found);
        return text;
    }

    bool update(const char* section, const char* entry, const char* value) {
        g_key_file_set_value(keyFile_, section, entry, value);
        return true;
    }

    bool save() { return g_key_file_save_to_file(keyFile_, path_.c_str(), nullptr); }

private:
    GKeyFile* keyFile_;
    std::string path_;
};

} // namespace

int main(int argc, char** argv) {
    return peers::runPeer<GKeyFilePeer>(argc, argv);
}
