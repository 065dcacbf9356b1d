/*
 * Stores per-user text values by key, section and name. On Windows it goes through QSettings on
 * the registry; elsewhere it uses one INI file per key, edited through IniText. For INI files the
 * store keeps the file as opened, a working copy that reads see at once, and a list of pending
 * changes. close(), also run by the destructor, reads the file again and applies only those
 * changes to it. readStringOr and SimSwitchFromText are shared by both back ends.
 */
#include "config/RegistryIni.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSettings>
#include <QStandardPaths>
#include <optional>

#include "config/IniText.h"

namespace config {

QString RegistryIni::location(const QString& key) {
#ifdef Q_OS_WIN
    return "HKEY_CURRENT_USER\\" + key;
#else
    QString relative = key;
    // Backslashes become folders, so "Software\Toravel" maps to Registry/Software/Toravel.ini.
    relative.replace('\\', '/');
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           "/Toravel/Registry/" + relative + ".ini";
#endif
}

#ifdef Q_OS_WIN

struct RegistryIni::Store {
    explicit Store(const QString& key) : settings(location(key), QSettings::NativeFormat) {}
    QSettings settings;
};

RegistryIni::RegistryIni(const QString& key) : store_(std::make_unique<Store>(key)) {}

RegistryIni::~RegistryIni() {
    close();
}

bool RegistryIni::readString(const QString& section, const QString& ident, const QString& fallback,
                             QString& out, InvalidDataType* error) {
    const QString name = section + "/" + ident;
    if (!store_->settings.contains(name)) {
        out = fallback;
        return true;
    }
    const QVariant value = store_->settings.value(name);
    // Only a string counts as text. A number or list fails with the value's name in error, and out
    // stays untouched.
    if (value.typeId() != QMetaType::QString) {
        if (error) error->valueName = ident;
        return false;
    }
    out = value.toString();
    return true;
}

// The registry holds any text, line breaks included.
bool RegistryIni::writeString(const QString& section, const QString& ident, const QString& value) {
    store_->settings.setValue(section + "/" + ident, value);
    return true;
}

bool RegistryIni::sectionExists(const QString& section) {
    return store_->settings.childGroups().contains(section);
}

bool RegistryIni::valueExists(const QString& section, const QString& ident) {
    return store_->settings.contains(section + "/" + ident);
}

bool RegistryIni::close() {
    if (!store_) return true;
    store_->settings.sync();
    // sync() writes pending settings, and its status tells whether that worked.
    return store_->settings.status() == QSettings::NoError;
}

#else

namespace {

// A value an older version stored as a typed variant or as binary is not text.
bool IsTyped(const QString& stored) {
    return stored.startsWith("@Variant(") || stored.startsWith("@ByteArray(");
}

// The key's file as it is now: empty when it does not exist, nothing when it cannot be read.
std::optional<QByteArray> ReadKeyFile(const QString& path) {
    QFile file(path);
    // A missing file reads as empty rather than as unreadable, so close() may still create it.
    if (!file.exists()) return QByteArray();
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    const QByteArray bytes = file.readAll();
    // A read error partway through must not pass for the whole file, or close() would write over
    // it from partial content.
    if (file.error() != QFileDevice::NoError) return std::nullopt;
    return bytes;
}

}  // namespace

struct RegistryIni::Store {
    struct Change {
        QString section;
        QString ident;
        QString value;
    };

    QString path;
    IniText opened;         // the file as opened
    IniText text;           // the same with the changes made since
    QList<Change> changes;  // to be put into the file at close, the latest per value

    // A value set back to the text it was opened with has nothing to store.
    void remember(const Change& change) {
        // Drops any earlier change to the same value, with names compared regardless of case as
        // IniText compares them, so only the latest remains.
        changes.removeIf([&](const Change& earlier) {
            return earlier.section.compare(change.section, Qt::CaseInsensitive) == 0 &&
                   earlier.ident.compare(change.ident, Qt::CaseInsensitive) == 0;
        });
        // The comparison is with the opened file, where a missing value is nullopt. For example, a
        // value opened as "1", set to "2" and then back to "1" leaves no change.
        if (opened.value(change.section, change.ident) != change.value) changes << change;
    }
};

RegistryIni::RegistryIni(const QString& key) : store_(std::make_unique<Store>()) {
    store_->path = location(key);
    QDir().mkpath(QFileInfo(store_->path).absolutePath());
    if (!QFileInfo::exists(store_->path)) {
        QFile file(store_->path);
        // The new file is empty, so opened and text stay empty.
        file.open(QIODevice::WriteOnly);  // an empty key; failure shows at close
        return;
    }
    // A file that cannot be read gives the defaults; close() will not write over it.
    if (const std::optional<QByteArray> bytes = ReadKeyFile(store_->path))
        store_->opened = store_->text = IniText(*bytes);
}

RegistryIni::~RegistryIni() {
    close();
}

bool RegistryIni::readString(const QString& section, const QString& ident, const QString& fallback,
                             QString& out, InvalidDataType* error) {
    // Reads come from the working copy, so values written before close() are seen at once.
    const std::optional<QString> stored = store_->text.value(section, ident);
    if (!stored) {
        out = fallback;
        return true;
    }
    if (IsTyped(*stored)) {
        if (error) error->valueName = ident;
        return false;
    }
    out = *stored;
    return true;
}

bool RegistryIni::writeString(const QString& section, const QString& ident, const QString& value) {
    // Only Changed records a change for close(); Unchanged succeeds with nothing to store.
    switch (store_->text.setValue(section, ident, value)) {
        case IniText::Write::Refused:
            return false;
        case IniText::Write::Changed:
            store_->remember({section, ident, value});
            return true;
        case IniText::Write::Unchanged:
            return true;
    }
    return false;
}

bool RegistryIni::sectionExists(const QString& section) {
    return store_->text.hasSection(section);
}

bool RegistryIni::valueExists(const QString& section, const QString& ident) {
    return store_->text.value(section, ident).has_value();
}

bool RegistryIni::close() {
    if (!store_ || store_->changes.isEmpty()) return true;
    // Reading the file again picks up edits made since opening, and the pending changes are
    // applied on top of them.
    const std::optional<QByteArray> now = ReadKeyFile(store_->path);
    if (!now) return false;
    IniText current(*now);
    bool changed = false;
    for (const Store::Change& change : store_->changes)
        changed |=
            current.setValue(change.section, change.ident, change.value) == IniText::Write::Changed;
    // When every change already stands in the current file, the file is not rewritten.
    if (changed) {
        QDir().mkpath(QFileInfo(store_->path).absolutePath());
        // QSaveFile writes to a temporary file and replaces the key's file only at commit, so a
        // failure leaves the old file whole.
        QSaveFile file(store_->path);
        if (!file.open(QIODevice::WriteOnly)) return false;
        file.write(current.bytes());
        if (!file.commit()) return false;
    }
    // After a failure the changes stay pending, so a later close() tries them again.
    store_->changes.clear();
    return true;
}

#endif

QString RegistryIni::readStringOr(const QString& section, const QString& ident,
                                  const QString& fallback) {
    QString out;
    // On a non-text value out stays empty, so the fallback is returned explicitly.
    return readString(section, ident, fallback, out) ? out : fallback;
}

bool SimSwitchFromText(const QString& text) {
    bool ok = false;
    // Blanks around the number are ignored. "1" and " -3 " turn the switch on; "0", "", "yes" and
    // "1.5" do not.
    const qlonglong value = text.trimmed().toLongLong(&ok);
    return ok && value != 0;
}

}  // namespace config
