#include "config/RegistryIni.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace config {

QString RegistryIni::location(const QString& key) {
#ifdef Q_OS_WIN
    return "HKEY_CURRENT_USER\\" + key;
#else
    QString relative = key;
    relative.replace('\\', '/');
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           "/Toravel/Registry/" + relative + ".ini";
#endif
}

RegistryIni::RegistryIni(const QString& key) {
#ifdef Q_OS_WIN
    settings_ = std::make_unique<QSettings>(location(key), QSettings::NativeFormat);
#else
    const QString path = location(key);
    QDir().mkpath(QFileInfo(path).absolutePath());
    if (!QFileInfo::exists(path)) {
        QFile file(path);
        file.open(QIODevice::WriteOnly);  // an empty key; failure shows at close
    }
    settings_ = std::make_unique<QSettings>(path, QSettings::IniFormat);
#endif
}

RegistryIni::~RegistryIni() {
    close();
}

bool RegistryIni::readString(const QString& section, const QString& ident, const QString& fallback,
                             QString& out, InvalidDataType* error) {
    const QString name = section + "/" + ident;
    if (!settings_->contains(name)) {
        out = fallback;
        return true;
    }
    const QVariant value = settings_->value(name);
    if (value.typeId() != QMetaType::QString) {
        if (error) error->valueName = ident;
        return false;
    }
    out = value.toString();
    return true;
}

QString RegistryIni::readStringOr(const QString& section, const QString& ident,
                                  const QString& fallback) {
    QString out;
    return readString(section, ident, fallback, out) ? out : fallback;
}

void RegistryIni::writeString(const QString& section, const QString& ident, const QString& value) {
    settings_->setValue(section + "/" + ident, value);
}

bool RegistryIni::sectionExists(const QString& section) {
    return settings_->childGroups().contains(section);
}

bool RegistryIni::valueExists(const QString& section, const QString& ident) {
    return settings_->contains(section + "/" + ident);
}

void RegistryIni::close() {
    if (settings_) settings_->sync();
}

bool SimSwitchFromText(const QString& text) {
    bool ok = false;
    const qlonglong value = text.trimmed().toLongLong(&ok);
    return ok && value != 0;
}

}  // namespace config
