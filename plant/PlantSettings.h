// The plant network's settings: section [PlantNetwork] of the station's setup file
// Toravel.ini, beside the PLC link's own section. Off unless Enabled=1; a section with
// Enabled, Host and Port is enough, the rest has defaults. The password is never in the
// file: PasswordFile names a file only its owner may read.
#pragma once

#include <QString>
#include <optional>
#include <string>

namespace plant {

inline constexpr const char* kSettingsSection = "PlantNetwork";
inline constexpr int kDefaultPort = 1883;
inline constexpr int kDefaultTlsPort = 8883;
inline constexpr const char* kDefaultGroup = "Toravel";

struct PlantSettings {
    bool enabled = false;
    QString host;
    int port = 0;  // 0: 1883, or 8883 with TLS
    QString clientId;
    QString groupId;
    QString nodeId;  // empty: Skid<N> from the skid number
    QString user;
    QString passwordFile;
    bool tls = false;
    QString caFile;
    QString certFile;
    QString keyFile;

    bool operator==(const PlantSettings&) const = default;
};

int EffectivePort(const PlantSettings& s);
QString EffectiveGroup(const PlantSettings& s);
// The node's id: as set, else "Skid<N>" from the skid number; empty while neither is known.
QString NodeIdFor(const PlantSettings& s, std::optional<int> skidNumber);
// The MQTT client id: as set, else "toravel-<group>-<node>".
QString ClientIdFor(const PlantSettings& s, const QString& nodeId);

enum class SettingsResult {
    Ok,
    NoSection,    // the file or its [PlantNetwork] section is missing: the network is off
    Unreadable,   // the file is there but cannot be read as an INI file
    UnknownKey,   // a key the station does not know (a typing error would go unnoticed)
    BadValue,     // a value out of range or of the wrong form
    WriteFailed,  // the file could not be written
};
const char* SettingsResultText(SettingsResult result);

struct SettingsRead {
    SettingsResult result = SettingsResult::NoSection;
    PlantSettings settings;  // the defaults unless result is Ok
    QString problem;         // what is wrong, in the operator's words; empty when Ok
};

SettingsRead ReadPlantSettings(const QString& iniPath);
// Writes the [PlantNetwork] section whole, removing only its own keys; other sections of
// the file stay as they are.
SettingsResult WritePlantSettings(const QString& iniPath, const PlantSettings& s);
// Empty when the settings can be used to publish; else a sentence saying what is wrong.
QString CheckPlantSettings(const PlantSettings& s);

enum class PasswordResult {
    Ok,
    NotFound,       // no file at that path
    Unreadable,     // it cannot be opened
    OthersCanRead,  // group or others have any right to it: refused
    NotAFile,
    TooLarge,
};
const char* PasswordResultText(PasswordResult result);

struct PasswordRead {
    PasswordResult result = PasswordResult::NotFound;
    std::string password;  // the first line, without its line end
    QString message;       // "Plant network: the password file ... (mode 0644) ..."
};
PasswordRead ReadPasswordFile(const QString& path);

}  // namespace plant
