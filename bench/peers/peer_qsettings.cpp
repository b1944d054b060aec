// The Qt peer: QSettings on the file in IniFormat. Keys are "Section/Entry" QStrings made from
// the same 8-bit names as for every other peer; the save is sync(), QSettings' own write-back.
#include "bench/peers/PeerHarness.hpp"

#include <QSettings>
#include <QString>
#include <QVariant>

#include <memory>

namespace {

class QSettingsPeer {
public:
    static constexpr const char* name = "QSettings";
    static constexpr bool canSave = true;

    /// QSettings reads the file when it is made; the status check makes sure it has.
    bool load(const char* path) {
        settings_ = std::make_unique<QSettings>(QString::fromUtf8(path), QSettings::IniFormat);
        return settings_->status() == QSettings::NoError;
    }

    long lookup(const char* section, const char* entry) {
        const QVariant found = settings_->value(makeKey(section, entry));
        return found.isValid() ? static_cast<long>(found.toString().size()) : -1;
    }

    std::string value(const char* section, const char* entry) {
        return settings_->value(makeKey(section, entry)).toString().toStdString();
    }

    bool update(const char* section, const char* entry, const char* value) {
        settings_->setValue(makeKey(section, entry), QString::fromUtf8(value));
        return true;
    }

    /// Qt takes the profile's "#" comment lines for malformed lines and reports FormatError
    /// after reading them; the file is still written, so only an AccessError counts as failure.
    bool save() {
        settings_->sync();
        return settings_->status() != QSettings::AccessError;
    }

private:
    static QString makeKey(const char* section, const char* entry) {
        return QString::fromUtf8(section) + QLatin1Char('/') + QString::fromUtf8(entry);
    }

    std::unique_ptr<QSettings> settings_;
};

} // namespace

int main(int argc, char** argv) {
    return peers::runPeer<QSettingsPeer>(argc, argv);
}
