// The channel setup file: an INI file with one section per setup name. Only a file that
// does not exist stands for the built-in skid; a file that is there but cannot be read or
// understood is damaged, and says what is wrong with it, so the station never takes the
// built-in skid for the PLC the operator set up.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStringDecoder>
#include <cstring>

#include "plc/ChannelSetup.h"
#include "plc/Link.h"

namespace {

// Any kind other than the two Modbus drivers is written as "Simulated", so a setup with an unknown
// driver number is read back as the simulated skid.
const char* DriverName(uint32_t kind) {
    switch (kind) {
        case LINK_DRIVER_MODBUS_TCP:
            return "ModbusTCP";
        case LINK_DRIVER_MODBUS_RTU:
            return "ModbusRTU";
        default:
            return "Simulated";
    }
}

// Names must match exactly and with the same case. On an unknown name, kind is left untouched and
// false makes ReadSetup report the driver text.
bool DriverFromName(const QString& name, uint32_t& kind) {
    if (name == "Simulated")
        kind = LINK_DRIVER_SIMULATED;
    else if (name == "ModbusTCP")
        kind = LINK_DRIVER_MODBUS_TCP;
    else if (name == "ModbusRTU")
        kind = LINK_DRIVER_MODBUS_RTU;
    else
        return false;
    return true;
}

// The keys a setup may hold; any other key is a typing error that would silently leave a
// setting at its default.
const QStringList& Keys() {
    // The list is built once, on the first call. childKeys is matched against it case-sensitively,
    // so "host" counts as an unknown key.
    static const QStringList keys = {
        "Driver",       "TimeoutMs",    "Poll5Seconds", "UnitId",        "Host",     "Port",
        "Device",       "Baudrate",     "Parity",       "DataBits",      "StopBits", "FlagBase",
        "RegisterBase", "LowWordFirst", "ControlBase",  "AutoReconnect", "RunState"};
    return keys;
}

// Reads an unsigned number; a missing key keeps 0 (the default).
bool ReadNumber(QSettings& ini, const char* key, uint32_t& out, std::string& problem) {
    if (!ini.contains(key)) return true;
    bool ok = false;
    const QString text = ini.value(key).toString().trimmed();
    // The text is trimmed first, so " 42 " reads as 42. Text that is not a decimal number, or a
    // value above 4294967295, fails with a problem naming the key and its text, e.g. "Port=abc is
    // not a number".
    const qulonglong value = text.toULongLong(&ok);
    if (!ok || value > 0xFFFFFFFFull) {
        problem = std::string(key) + "=" + text.toStdString() + " is not a number";
        return false;
    }
    out = static_cast<uint32_t>(value);
    return true;
}

// Zeroes the whole setup and then writes the name, so every field not read later holds 0, and
// ReadSetup can copy the name from here.
void ResetToDefaults(LinkSetup* setup, const char* setupName) {
    std::memset(setup, 0, sizeof *setup);
    plc::SetTextField(setup->Name, sizeof setup->Name, setupName ? setupName : "");
}

// A setup is a few hundred bytes; anything far larger is not one.
constexpr qint64 kLargestSetupFile = 64 * 1024;

// What keeps a file from being read as a text INI file, or empty when nothing does.
std::string TextProblem(const QByteArray& bytes) {
    if (bytes.trimmed().isEmpty()) return "the file is empty";
    // NUL is checked before decoding because a NUL byte is valid UTF-8 and would pass the decoder.
    // A file of nothing but whitespace counts as empty.
    if (bytes.contains('\0')) return "the file is not text (it holds NUL bytes)";
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8.decode(bytes);
    if (utf8.hasError()) return "the file is not UTF-8 text";
    return {};
}

// Fills setup only after every check has passed. Checks run in order: file system, text, INI
// syntax, section, keys, values. A failure returns LINK_ERR_SETUP_DAMAGED with a reason, or
// LINK_ERR_SETUP_NOT_FOUND with problem left empty, and setup keeps what ResetToDefaults wrote.
LinkResult ReadSetup(const QString& path, const char* setupName, LinkSetup* setup,
                     std::string& problem) {
    const QFileInfo info(path);
    // exists follows links, so a link whose target is gone also lands here; isSymLink tells it
    // apart from a plain missing path.
    if (!info.exists()) {
        if (!info.isSymLink()) return LINK_ERR_SETUP_NOT_FOUND;
        problem =
            "it is a link to " + info.symLinkTarget().toStdString() + ", which does not exist";
        return LINK_ERR_SETUP_DAMAGED;
    }
    // A file that is there but cannot be read is not a missing file.
    QFile file(path);
    if (!info.isFile() || !file.open(QIODevice::ReadOnly)) {
        // Because || stops early, open is tried only for a real file, so errorString is quoted
        // only after a failed open.
        problem = info.isFile() ? "it cannot be read (" + file.errorString().toStdString() + ")"
                                : "it is not a file";
        return LINK_ERR_SETUP_DAMAGED;
    }
    // The size is checked before readAll, so an oversized file is never loaded.
    if (info.size() > kLargestSetupFile) {
        problem = "the file is far too large for a setup";
        return LINK_ERR_SETUP_DAMAGED;
    }
    problem = TextProblem(file.readAll());
    if (!problem.empty()) return LINK_ERR_SETUP_DAMAGED;
    // QSettings parses the file again by its path. Its status is checked only after the text
    // checks, so a binary or non-UTF-8 file gets the more precise message from above.
    QSettings ini(path, QSettings::IniFormat);
    const QString name = QString::fromUtf8(setupName);
    // Used only in messages, e.g. "[Line1] names no Driver".
    const std::string section = "[" + name.toStdString() + "]";
    if (ini.status() != QSettings::NoError) {
        problem = "it is not an INI file";
        return LINK_ERR_SETUP_DAMAGED;
    }
    if (!ini.childGroups().contains(name)) {
        // The plant network's section is no channel setup: a file that holds only it
        // stands for no setup, as a missing file does.
        QStringList setups = ini.childGroups();
        setups.removeAll("PlantNetwork");
        // With only [PlantNetwork] or no section at all, the file counts as not found. With an
        // [Other] section but no section of this name, it is damaged.
        if (setups.isEmpty()) return LINK_ERR_SETUP_NOT_FOUND;
        problem = "it has no section " + section;
        return LINK_ERR_SETUP_DAMAGED;
    }
    ini.beginGroup(name);
    // childKeys lists only this section's keys, so a misspelt "Timeout" fails here instead of
    // quietly leaving TimeoutMs at 0.
    for (const QString& key : ini.childKeys()) {
        if (!Keys().contains(key)) {
            problem = section + " holds the unknown key " + key.toStdString();
            return LINK_ERR_SETUP_DAMAGED;
        }
    }
    if (!ini.contains("Driver")) {
        problem = section + " names no Driver";
        return LINK_ERR_SETUP_DAMAGED;
    }

    // Values go into a zeroed local copy, so a failure midway leaves setup untouched. The name is
    // taken from setup because ResetToDefaults already wrote it there.
    LinkSetup read{};
    std::memcpy(read.Name, setup->Name, sizeof read.Name);
    const QString driver = ini.value("Driver").toString().trimmed();
    bool ok = DriverFromName(driver, read.Driver);
    // Once ok is false, the && chain below skips every later read, so problem keeps the first
    // reason found.
    if (!ok) problem = "Driver=" + driver.toStdString() + " is no driver of the station";
    uint32_t parity = 0, dataBits = 0, stopBits = 0;
    ok = ok && ReadNumber(ini, "TimeoutMs", read.TimeoutMs, problem);
    ok = ok && ReadNumber(ini, "UnitId", read.UnitId, problem);
    ok = ok && ReadNumber(ini, "Port", read.TcpPort, problem);
    ok = ok && ReadNumber(ini, "Baudrate", read.Baudrate, problem);
    // A value of 256 or more fails without any problem text and ends in the generic "a value is
    // out of range" below, e.g. DataBits=300.
    ok = ok && ReadNumber(ini, "DataBits", dataBits, problem) && dataBits < 256;
    ok = ok && ReadNumber(ini, "StopBits", stopBits, problem) && stopBits < 256;
    ok = ok && ReadNumber(ini, "Poll5Seconds", read.Poll5Seconds, problem);
    ok = ok && ReadNumber(ini, "FlagBase", read.FlagBase, problem);
    ok = ok && ReadNumber(ini, "RegisterBase", read.RegisterBase, problem);
    ok = ok && ReadNumber(ini, "LowWordFirst", read.LowWordFirst, problem);
    ok = ok && ReadNumber(ini, "ControlBase", read.ControlBase, problem);
    ok = ok && ReadNumber(ini, "AutoReconnect", read.AutoReconnect, problem);
    ok = ok && ReadNumber(ini, "RunState", read.RunState, problem);
    // A missing or empty Parity keeps 0. Otherwise it must be exactly one character, stored as its
    // Latin-1 code: "E" gives 'E', while "Even" fails with the generic message.
    const QString parityText = ini.value("Parity").toString().trimmed();
    if (ok && !parityText.isEmpty()) {
        ok = parityText.size() == 1;
        if (ok) parity = static_cast<uint32_t>(parityText.at(0).toLatin1());
    }
    // A Host or Device that SetTextField refuses also fails with the generic message.
    ok = ok &&
         plc::SetTextField(read.Host, sizeof read.Host, ini.value("Host").toString().toStdString());
    ok = ok && plc::SetTextField(read.Device, sizeof read.Device,
                                 ini.value("Device").toString().toStdString());
    read.Parity = static_cast<char>(parity);
    read.DataBits = static_cast<uint8_t>(dataBits);
    read.StopBits = static_cast<uint8_t>(stopBits);
    // CheckSetup runs only on a copy whose every field was read; if it returns a reason, that
    // reason is the one reported.
    if (ok) problem = plc::CheckSetup(read);
    if (!ok || !problem.empty()) {
        if (problem.empty()) problem = "a value is out of range";
        return LINK_ERR_SETUP_DAMAGED;
    }
    *setup = read;
    return LINK_OK;
}

}  // namespace

namespace plc {

LinkResult ReadSetupFile(const char* iniFile, const char* setupName, LinkSetup* setup,
                         std::string* problem) {
    // The reason goes into problem on every return after the argument check, as an empty string
    // when none was found.
    if (!iniFile || !setupName || !setup) return LINK_ERR_BAD_ARGUMENT;
    std::string why;
    LinkResult result = LINK_ERR_INTERNAL;
    try {
        // The reset comes before reading, so on any result other than LINK_OK the setup holds
        // zeros and the name. If an exception is thrown, the result stays LINK_ERR_INTERNAL.
        ResetToDefaults(setup, setupName);
        result = ReadSetup(QString::fromStdString(SetupFilePath(iniFile)), setupName, setup, why);
    } catch (...) {
        ResetToDefaults(setup, setupName);
        why = "it could not be read";
    }
    if (problem) *problem = why;
    return result;
}

}  // namespace plc

// The library entry point, which gives no reason text.
LinkResult LinkReadSetup(const char* iniFile, const char* setupName, LinkSetup* setup) {
    return plc::ReadSetupFile(iniFile, setupName, setup, nullptr);
}

LinkResult LinkWriteSetup(const char* iniFile, const char* setupName, const LinkSetup* setup) {
    if (!iniFile || !setupName || !setup) return LINK_ERR_BAD_ARGUMENT;
    try {
        const QString path = QString::fromStdString(plc::SetupFilePath(iniFile));
        // Missing directories are created first. If that fails, LINK_ERR_SETUP_WRITE comes back
        // before QSettings touches the file.
        if (!QDir().mkpath(QFileInfo(path).absolutePath())) return LINK_ERR_SETUP_WRITE;
        QSettings ini(path, QSettings::IniFormat);
        ini.beginGroup(QString::fromUtf8(setupName));
        // Removing "" inside the group drops every key of this section only, so keys from an
        // earlier write cannot linger. Other sections, such as PlantNetwork, are kept.
        ini.remove("");
        // Writes exactly the 17 keys that Keys accepts, with Poll5Seconds and LowWordFirst reduced
        // to 0 or 1, so ReadSetup finds no unknown key when it reads the section back.
        ini.setValue("Driver", DriverName(setup->Driver));
        ini.setValue("TimeoutMs", plc::EffectiveTimeoutMs(*setup));
        ini.setValue("Poll5Seconds", setup->Poll5Seconds ? 1 : 0);
        ini.setValue("UnitId", plc::EffectiveUnitId(*setup));
        ini.setValue("Host", QString::fromStdString(plc::HostOf(*setup)));
        ini.setValue("Port", plc::EffectiveTcpPort(*setup));
        ini.setValue("Device", QString::fromStdString(plc::DeviceOf(*setup)));
        ini.setValue("Baudrate", plc::EffectiveBaudrate(*setup));
        ini.setValue("Parity", QString(QChar(plc::EffectiveParity(*setup))));
        ini.setValue("DataBits", plc::EffectiveDataBits(*setup));
        ini.setValue("StopBits", plc::EffectiveStopBits(*setup));
        ini.setValue("FlagBase", setup->FlagBase);
        ini.setValue("RegisterBase", setup->RegisterBase);
        ini.setValue("LowWordFirst", setup->LowWordFirst ? 1 : 0);
        ini.setValue("ControlBase", setup->ControlBase);
        ini.setValue("AutoReconnect", setup->AutoReconnect);
        ini.setValue("RunState", setup->RunState);
        ini.endGroup();
        // sync writes the file now, so status reports a write error here instead of the error
        // going unseen.
        ini.sync();
        return ini.status() == QSettings::NoError ? LINK_OK : LINK_ERR_SETUP_WRITE;
    } catch (...) {
        return LINK_ERR_INTERNAL;
    }
}
