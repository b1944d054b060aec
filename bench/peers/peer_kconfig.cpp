// The KDE peer: KConfig on the file alone (SimpleConfig: no global files cascaded in), values
// through KConfigGroup::readEntry, changes with writeEntry and the save with sync(), which takes
// KConfig's lock file, merges changes made on disk meanwhile and replaces the file.
#include "bench/peers/PeerHarness.hpp"

#include <KConfig>
#include <KConfigGroup>
#include <QString>

#include <memory>

namespace {

class KConfigPeer {
public:
    static constexpr const char* name = "KConfig";
    static constexpr bool canSave = true;

    /// KConfig reads the file when it is made; a missing file would read as empty, so its
    /// groups tell whether anything was loaded.
    bool load(const char* path) {
        config_ = std::make_unique<KConfig>(QString::fromUtf8(path), KConfig::SimpleConfig);
        return !config_->groupList().isEmpty();
    }

    /// A missing entry reads as the null default; a present one, even empty, never does.
    long lookup(const char* section, const char* entry) {
        const QString found = config_->group(section).readEntry(entry, QString());
        return found.isNull() ? -1 : static_cast<long>(found.size());
    }

    std::string value(const char* section, const char* entry) {
        return config_->group(section).readEntry(entry, QString()).toStdString();
    }

    bool update(const char* section, const char* entry, const char* value) {
        KConfigGroup group = config_->group(section);
        group.writeEntry(entry, QString::fromUtf8(value));
        return true;
    }

    bool save() { return config_->sync(); }

private:
    std::unique_ptr<KConfig> config_;
};

} // namespace

int main(int argc, char** argv) {
    return peers::runPeer<KConfigPeer>(argc, argv);
}
