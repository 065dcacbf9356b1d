/*
 * Reads, checks and writes the [PlantNetwork] INI section, and reads the password file it names.
 * ReadPlantSettings rejects unknown keys, parses booleans and the port, and runs
 * CheckPlantSettings only when Enabled is set. WritePlantSettings rewrites just that section, so
 * the written values read back to the same settings. The Effective/For helpers fill in defaults
 * for the port, group, node id and client id at the point of use. ReadPasswordFile applies its
 * permission and size checks to the opened descriptor.
 */
#include "plant/PlantSettings.h"

#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

namespace plant {

namespace {

// The only keys ReadPlantSettings accepts; any other key in the section fails the whole read with
// UnknownKey.
const QStringList& Keys() {
    static const QStringList keys = {"Enabled", "Host",   "Port",     "ClientId",
                                     "GroupId", "NodeId", "User",     "PasswordFile",
                                     "Tls",     "CaFile", "CertFile", "KeyFile"};
    return keys;
}

bool ReadBool(const QSettings& ini, const char* key, bool& out, QString& problem) {
    // An absent key leaves the field's default unchanged and is not an error.
    if (!ini.contains(key)) return true;
    // Trimmed and lowercased, so " Yes " and "TRUE" both give true; an empty value gives false,
    // and something like "2" fails with a problem text.
    const QString text = ini.value(key).toString().trimmed().toLower();
    if (text == "1" || text == "true" || text == "yes") {
        out = true;
    } else if (text == "0" || text == "false" || text == "no" || text.isEmpty()) {
        out = false;
    } else {
        problem = QString("%1=%2 is neither 1 nor 0").arg(key, ini.value(key).toString());
        return false;
    }
    return true;
}

// An id in the topic namespace: no MQTT wild cards and no level separator.
bool IdUsable(const QString& id) {
    // For example "Line/2" or "Skid#1" is refused, because these characters would split or widen
    // the MQTT topic.
    return !id.contains('/') && !id.contains('+') && !id.contains('#');
}

}  // namespace

int EffectivePort(const PlantSettings& s) {
    if (s.port > 0) return s.port;
    // A port of 0 or below means the default: 1883, or 8883 when tls is set.
    return s.tls ? kDefaultTlsPort : kDefaultPort;
}

QString EffectiveGroup(const PlantSettings& s) {
    return s.groupId.isEmpty() ? QString(kDefaultGroup) : s.groupId;
}

QString NodeIdFor(const PlantSettings& s, std::optional<int> skidNumber) {
    if (!s.nodeId.isEmpty()) return s.nodeId;
    if (!skidNumber) return {};
    // For example skid number 12 gives "Skid12".
    return QString("Skid%1").arg(*skidNumber);
}

QString ClientIdFor(const PlantSettings& s, const QString& nodeId) {
    if (!s.clientId.isEmpty()) return s.clientId;
    // For example group "North" and node "Skid12" give "toravel-North-Skid12"; an empty group uses
    // kDefaultGroup instead.
    return QString("toravel-%1-%2").arg(EffectiveGroup(s), nodeId);
}

const char* SettingsResultText(SettingsResult result) {
    switch (result) {
        case SettingsResult::Ok:
            return "the plant network's settings were read";
        case SettingsResult::NoSection:
            return "the setup file has no [PlantNetwork] section";
        case SettingsResult::Unreadable:
            return "the setup file cannot be read";
        case SettingsResult::UnknownKey:
            return "[PlantNetwork] holds a key the station does not know";
        case SettingsResult::BadValue:
            return "[PlantNetwork] holds a value the station cannot use";
        case SettingsResult::WriteFailed:
            return "the setup file could not be written";
    }
    return "unknown result";
}

QString CheckPlantSettings(const PlantSettings& s) {
    if (s.host.trimmed().isEmpty()) return "no Host is set";
    // 0 passes this check and means the default port; a file value of 0 is refused earlier, in
    // ReadPlantSettings.
    if (s.port < 0 || s.port > 65535) return QString("Port=%1 is no TCP port").arg(s.port);
    for (const auto& [key, value] : {std::pair{"GroupId", s.groupId}, {"NodeId", s.nodeId}}) {
        if (!IdUsable(value))
            return QString("%1=%2 holds '/', '+' or '#', which a topic cannot carry")
                .arg(key, value);
    }
    // Exactly one of the two being set is refused.
    if ((!s.certFile.isEmpty()) != (!s.keyFile.isEmpty()))
        return "CertFile and KeyFile go together";
    // A CA or client certificate without Tls=1 is refused; a key file alone is already caught by
    // the pairing rule above.
    if ((!s.caFile.isEmpty() || !s.certFile.isEmpty()) && !s.tls)
        return "CaFile, CertFile and KeyFile need Tls=1";
    return {};
}

SettingsRead ReadPlantSettings(const QString& iniPath) {
    SettingsRead out;
    const QFileInfo info(iniPath);
    if (!info.exists()) return out;
    if (!info.isFile() || !info.isReadable()) {
        out.result = SettingsResult::Unreadable;
        out.problem = QString("%1 cannot be read").arg(iniPath);
        return out;
    }
    QSettings ini(iniPath, QSettings::IniFormat);
    if (ini.status() != QSettings::NoError) {
        out.result = SettingsResult::Unreadable;
        out.problem = QString("%1 is not an INI file").arg(iniPath);
        return out;
    }
    if (!ini.childGroups().contains(kSettingsSection)) return out;
    ini.beginGroup(kSettingsSection);
    for (const QString& key : ini.childKeys()) {
        if (!Keys().contains(key)) {
            out.result = SettingsResult::UnknownKey;
            out.problem = QString("[PlantNetwork] holds the unknown key %1").arg(key);
            return out;
        }
    }
    PlantSettings s;
    QString problem;
    // The && stops at the first bad boolean, so Tls is not read when Enabled is bad.
    bool ok = ReadBool(ini, "Enabled", s.enabled, problem) && ReadBool(ini, "Tls", s.tls, problem);
    if (ok && ini.contains("Port")) {
        const QString text = ini.value("Port").toString().trimmed();
        bool number = false;
        const int port = text.toInt(&number);
        // Unlike CheckPlantSettings, the file may not say 0; the default is written by leaving
        // Port out.
        if (!number || port < 1 || port > 65535) {
            problem = QString("Port=%1 is no TCP port (1 - 65535)").arg(text);
            ok = false;
        } else {
            s.port = port;
        }
    }
    auto text = [&ini](const char* key) { return ini.value(key).toString().trimmed(); };
    s.host = text("Host");
    s.clientId = text("ClientId");
    s.groupId = text("GroupId");
    s.nodeId = text("NodeId");
    s.user = text("User");
    s.passwordFile = text("PasswordFile");
    s.caFile = text("CaFile");
    s.certFile = text("CertFile");
    s.keyFile = text("KeyFile");
    // A disabled section needs no Host and no valid ids, so it reads as Ok.
    if (ok && s.enabled) problem = CheckPlantSettings(s);
    if (!ok || !problem.isEmpty()) {
        out.result = SettingsResult::BadValue;
        out.problem = problem;
        return out;
    }
    out.result = SettingsResult::Ok;
    out.settings = s;
    return out;
}

SettingsResult WritePlantSettings(const QString& iniPath, const PlantSettings& s) {
    // Creates the configuration folder first; QSettings would not create it.
    if (!QDir().mkpath(QFileInfo(iniPath).absolutePath())) return SettingsResult::WriteFailed;
    QSettings ini(iniPath, QSettings::IniFormat);
    ini.beginGroup(kSettingsSection);
    // Within the group, removing "" clears only this section's keys, so keys that the new settings
    // no longer contain do not survive.
    ini.remove("");
    ini.setValue("Enabled", s.enabled ? 1 : 0);
    ini.setValue("Host", s.host);
    // No port: the default, which follows Tls.
    if (s.port > 0) ini.setValue("Port", s.port);
    ini.setValue("ClientId", s.clientId);
    ini.setValue("GroupId", s.groupId);
    ini.setValue("NodeId", s.nodeId);
    ini.setValue("User", s.user);
    ini.setValue("PasswordFile", s.passwordFile);
    ini.setValue("Tls", s.tls ? 1 : 0);
    ini.setValue("CaFile", s.caFile);
    ini.setValue("CertFile", s.certFile);
    ini.setValue("KeyFile", s.keyFile);
    ini.endGroup();
    ini.sync();
    // sync() flushes to disk, and the status reflects any write error.
    return ini.status() == QSettings::NoError ? SettingsResult::Ok : SettingsResult::WriteFailed;
}

const char* PasswordResultText(PasswordResult result) {
    switch (result) {
        case PasswordResult::Ok:
            return "the password was read";
        case PasswordResult::NotFound:
            return "the password file does not exist";
        case PasswordResult::Unreadable:
            return "the password file cannot be read";
        case PasswordResult::OthersCanRead:
            return "the password file may be read by others than its owner";
        case PasswordResult::NotAFile:
            return "the password file is not a file";
        case PasswordResult::TooLarge:
            return "the password file is far too large for a password";
    }
    return "unknown result";
}

PasswordRead ReadPasswordFile(const QString& path) {
    PasswordRead out;
    auto fail = [&out, &path](PasswordResult result, const QString& extra = {}) {
        out.result = result;
        out.message =
            QString("Plant network: %1 (%2)%3").arg(PasswordResultText(result), path, extra);
        return out;
    };
    // The checks are made on the file opened, so that what was checked is what is read.
    QFile file(path);
    const QFileInfo info(path);
    if (!info.exists()) return fail(PasswordResult::NotFound);
    if (!info.isFile()) return fail(PasswordResult::NotAFile);
    // Existence and type are tested by path before opening; the checks below use the opened
    // descriptor itself.
    if (!file.open(QIODevice::ReadOnly)) return fail(PasswordResult::Unreadable);
    struct stat st {};
    if (::fstat(file.handle(), &st) != 0) return fail(PasswordResult::Unreadable);
    if (!S_ISREG(st.st_mode)) return fail(PasswordResult::NotAFile);
    // Any group or other permission bit refuses the file; the mode is printed as four octal
    // digits, for example 0644.
    if ((st.st_mode & 077) != 0)
        return fail(PasswordResult::OthersCanRead,
                    QString(": its mode is %1; make it 600 (chmod 600)")
                        .arg(st.st_mode & 0777, 4, 8, QChar('0')));
    // At most 4096 bytes are read; a larger file is refused before reading.
    if (st.st_size > 4096) return fail(PasswordResult::TooLarge);
    QByteArray bytes = file.readAll();
    const qsizetype end = bytes.indexOf('\n');
    // Only the first line counts: "secret\r\nmore" gives "secret". An empty file gives an empty
    // password with result Ok.
    if (end >= 0) bytes.truncate(end);
    if (bytes.endsWith('\r')) bytes.chop(1);
    out.result = PasswordResult::Ok;
    out.password = bytes.toStdString();
    return out;
}

}  // namespace plant
