#include "config/RegistryIni.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <optional>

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
    if (value.typeId() != QMetaType::QString) {
        if (error) error->valueName = ident;
        return false;
    }
    out = value.toString();
    return true;
}

void RegistryIni::writeString(const QString& section, const QString& ident, const QString& value) {
    store_->settings.setValue(section + "/" + ident, value);
}

bool RegistryIni::sectionExists(const QString& section) {
    return store_->settings.childGroups().contains(section);
}

bool RegistryIni::valueExists(const QString& section, const QString& ident) {
    return store_->settings.contains(section + "/" + ident);
}

void RegistryIni::close() {
    if (store_) store_->settings.sync();
}

#else

namespace {

// The toolkit's INI encoding of single values, used only to recognise values that the
// station itself wrote in that encoding (quoted, with escapes). Everything else in the
// file is taken literally, as an operator typed it.
class ToolkitEncoding {
  public:
    static ToolkitEncoding& instance() {
        static ToolkitEncoding encoding;
        return encoding;
    }

    std::optional<QVariant> decode(const QString& raw) {
        if (const auto it = decoded_.constFind(raw); it != decoded_.cend()) return *it;
        if (!dir_.isValid()) return std::nullopt;
        const QString path = dir_.filePath("decode.ini");
        {
            QFile file(path);
            if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return std::nullopt;
            file.write("[s]\nv=" + raw.toUtf8() + "\n");
        }
        QSettings ini(path, QSettings::IniFormat);
        const QVariant value = ini.value("s/v");
        decoded_.insert(raw, value);
        return value;
    }

    std::optional<QString> encode(const QString& value) {
        if (const auto it = encoded_.constFind(value); it != encoded_.cend()) return *it;
        if (!dir_.isValid()) return std::nullopt;
        const QString path = dir_.filePath("encode.ini");
        QFile::remove(path);
        {
            QSettings ini(path, QSettings::IniFormat);
            ini.setValue("s/v", value);
            ini.sync();
        }
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
        for (const QByteArray& line : file.readAll().split('\n')) {
            if (!line.startsWith("v=")) continue;
            QString raw = QString::fromUtf8(line.mid(2));
            if (raw.endsWith('\r')) raw.chop(1);
            encoded_.insert(value, raw);
            return raw;
        }
        return std::nullopt;
    }

  private:
    QTemporaryDir dir_;
    QHash<QString, QVariant> decoded_;
    QHash<QString, QString> encoded_;
};

// A value as stored: a text written in the toolkit's encoding is decoded; any other line
// is the text itself, commas, semicolons, backslashes and trailing blanks included.
// A value the toolkit stored as a typed variant is not text.
std::optional<QString> ValueOf(const QString& raw) {
    if (raw.startsWith("@Variant(")) return std::nullopt;
    ToolkitEncoding& encoding = ToolkitEncoding::instance();
    const std::optional<QVariant> decoded = encoding.decode(raw);
    if (decoded && decoded->typeId() == QMetaType::QString) {
        const QString text = decoded->toString();
        if (encoding.encode(text) == raw) return text;
    }
    return raw;
}

bool IsSection(const QString& line, QString* name = nullptr) {
    const QString t = line.trimmed();
    if (t.size() < 2 || !t.startsWith('[') || !t.endsWith(']')) return false;
    if (name) *name = t.mid(1, t.size() - 2).trimmed();
    return true;
}

}  // namespace

// The key's file as lines. Lines the station does not change are written back as read.
struct RegistryIni::Store {
    QString path;
    QStringList lines;
    bool dirty = false;

    // Index of the section's header line, or -1.
    int section(const QString& name) const {
        QString found;
        for (int i = 0; i < lines.size(); ++i)
            if (IsSection(lines[i], &found) && found.compare(name, Qt::CaseInsensitive) == 0)
                return i;
        return -1;
    }
    // One past the section's last line.
    int sectionEnd(int header) const {
        int i = header + 1;
        while (i < lines.size() && !IsSection(lines[i])) ++i;
        return i;
    }
    // Index of the ident's line in the section, or -1; raw receives its stored text.
    int entry(const QString& sectionName, const QString& ident, QString* raw) const {
        const int header = section(sectionName);
        if (header < 0) return -1;
        for (int i = header + 1; i < sectionEnd(header); ++i) {
            const QString& line = lines[i];
            const int eq = line.indexOf('=');
            if (eq < 0 || line.trimmed().startsWith(';')) continue;
            if (line.left(eq).trimmed().compare(ident, Qt::CaseInsensitive) != 0) continue;
            if (raw) *raw = line.mid(eq + 1);
            return i;
        }
        return -1;
    }
};

RegistryIni::RegistryIni(const QString& key) : store_(std::make_unique<Store>()) {
    store_->path = location(key);
    QDir().mkpath(QFileInfo(store_->path).absolutePath());
    QFile file(store_->path);
    if (!QFileInfo::exists(store_->path)) {
        file.open(QIODevice::WriteOnly);  // an empty key; failure shows at close
        return;
    }
    if (!file.open(QIODevice::ReadOnly)) return;
    QString text = QString::fromUtf8(file.readAll());
    text.remove('\r');
    store_->lines = text.split('\n');
    if (!store_->lines.isEmpty() && store_->lines.last().isEmpty()) store_->lines.removeLast();
}

RegistryIni::~RegistryIni() {
    close();
}

bool RegistryIni::readString(const QString& section, const QString& ident, const QString& fallback,
                             QString& out, InvalidDataType* error) {
    QString raw;
    if (store_->entry(section, ident, &raw) < 0) {
        out = fallback;
        return true;
    }
    const std::optional<QString> value = ValueOf(raw);
    if (!value) {
        if (error) error->valueName = ident;
        return false;
    }
    out = *value;
    return true;
}

void RegistryIni::writeString(const QString& section, const QString& ident, const QString& value) {
    QString raw;
    const int line = store_->entry(section, ident, &raw);
    // A value that already reads as this text keeps its line exactly as it stands.
    if (line >= 0 && ValueOf(raw) == value) return;
    // New values are written in the toolkit's encoding, which earlier versions of the
    // station read too; the literal text only if the encoding would not read back.
    const std::optional<QString> encoded = ToolkitEncoding::instance().encode(value);
    const QString stored = encoded && ValueOf(*encoded) == value ? *encoded : value;
    const QString text = ident + "=" + stored;
    if (line >= 0) {
        store_->lines[line] = text;
    } else if (const int header = store_->section(section); header >= 0) {
        int end = store_->sectionEnd(header);
        while (end > header + 1 && store_->lines[end - 1].trimmed().isEmpty()) --end;
        store_->lines.insert(end, text);
    } else {
        if (!store_->lines.isEmpty() && !store_->lines.last().trimmed().isEmpty())
            store_->lines << QString();
        store_->lines << "[" + section + "]" << text;
    }
    store_->dirty = true;
}

bool RegistryIni::sectionExists(const QString& section) {
    return store_->section(section) >= 0;
}

bool RegistryIni::valueExists(const QString& section, const QString& ident) {
    return store_->entry(section, ident, nullptr) >= 0;
}

void RegistryIni::close() {
    if (!store_ || !store_->dirty) return;
    QSaveFile file(store_->path);
    if (!file.open(QIODevice::WriteOnly)) return;
    file.write((store_->lines.join('\n') + '\n').toUtf8());
    if (file.commit()) store_->dirty = false;
}

#endif

QString RegistryIni::readStringOr(const QString& section, const QString& ident,
                                  const QString& fallback) {
    QString out;
    return readString(section, ident, fallback, out) ? out : fallback;
}

bool SimSwitchFromText(const QString& text) {
    bool ok = false;
    const qlonglong value = text.trimmed().toLongLong(&ok);
    return ok && value != 0;
}

}  // namespace config
