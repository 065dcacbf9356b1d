// The channel setup file: an INI file with one section per setup name. A missing or
// damaged file never stops the station: the record falls back to the built-in skid.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <cstring>

#include "plc/ChannelSetup.h"
#include "plc/Link.h"

namespace {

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

// Reads an unsigned number; a missing key keeps 0 (the default), a non-number fails.
bool ReadNumber(QSettings& ini, const char* key, uint32_t& out) {
    if (!ini.contains(key)) return true;
    bool ok = false;
    const qulonglong value = ini.value(key).toString().trimmed().toULongLong(&ok);
    if (!ok || value > 0xFFFFFFFFull) return false;
    out = static_cast<uint32_t>(value);
    return true;
}

void ResetToDefaults(LinkSetup* setup, const char* setupName) {
    std::memset(setup, 0, sizeof *setup);
    plc::SetTextField(setup->Name, sizeof setup->Name, setupName ? setupName : "");
}

}  // namespace

LinkResult LinkReadSetup(const char* iniFile, const char* setupName, LinkSetup* setup) {
    if (!iniFile || !setupName || !setup) return LINK_ERR_BAD_ARGUMENT;
    try {
        ResetToDefaults(setup, setupName);
        const QString path = QString::fromStdString(plc::SetupFilePath(iniFile));
        if (!QFileInfo::exists(path)) return LINK_ERR_SETUP_NOT_FOUND;
        // A file that is there but cannot be read is not a missing file.
        if (QFile file(path); !file.open(QIODevice::ReadOnly)) return LINK_ERR_SETUP_DAMAGED;
        QSettings ini(path, QSettings::IniFormat);
        if (ini.status() != QSettings::NoError) return LINK_ERR_SETUP_DAMAGED;
        if (!ini.childGroups().contains(QString::fromUtf8(setupName)))
            return LINK_ERR_SETUP_NOT_FOUND;
        ini.beginGroup(QString::fromUtf8(setupName));

        LinkSetup read{};
        std::memcpy(read.Name, setup->Name, sizeof read.Name);
        bool ok = DriverFromName(ini.value("Driver", "Simulated").toString(), read.Driver);
        uint32_t parity = 0, dataBits = 0, stopBits = 0;
        ok = ok && ReadNumber(ini, "TimeoutMs", read.TimeoutMs);
        ok = ok && ReadNumber(ini, "UnitId", read.UnitId);
        ok = ok && ReadNumber(ini, "Port", read.TcpPort);
        ok = ok && ReadNumber(ini, "Baudrate", read.Baudrate);
        ok = ok && ReadNumber(ini, "DataBits", dataBits) && dataBits < 256;
        ok = ok && ReadNumber(ini, "StopBits", stopBits) && stopBits < 256;
        ok = ok && ReadNumber(ini, "Poll5Seconds", read.Poll5Seconds);
        ok = ok && ReadNumber(ini, "FlagBase", read.FlagBase);
        ok = ok && ReadNumber(ini, "RegisterBase", read.RegisterBase);
        ok = ok && ReadNumber(ini, "LowWordFirst", read.LowWordFirst);
        ok = ok && ReadNumber(ini, "ControlBase", read.ControlBase);
        ok = ok && ReadNumber(ini, "AutoReconnect", read.AutoReconnect);
        ok = ok && ReadNumber(ini, "RunState", read.RunState);
        const QString parityText = ini.value("Parity").toString().trimmed();
        if (!parityText.isEmpty()) {
            ok = ok && parityText.size() == 1;
            if (ok) parity = static_cast<uint32_t>(parityText.at(0).toLatin1());
        }
        ok = ok && plc::SetTextField(read.Host, sizeof read.Host,
                                     ini.value("Host").toString().toStdString());
        ok = ok && plc::SetTextField(read.Device, sizeof read.Device,
                                     ini.value("Device").toString().toStdString());
        read.Parity = static_cast<char>(parity);
        read.DataBits = static_cast<uint8_t>(dataBits);
        read.StopBits = static_cast<uint8_t>(stopBits);
        if (!ok || !plc::CheckSetup(read).empty()) return LINK_ERR_SETUP_DAMAGED;
        *setup = read;
        return LINK_OK;
    } catch (...) {
        ResetToDefaults(setup, setupName);
        return LINK_ERR_INTERNAL;
    }
}

LinkResult LinkWriteSetup(const char* iniFile, const char* setupName, const LinkSetup* setup) {
    if (!iniFile || !setupName || !setup) return LINK_ERR_BAD_ARGUMENT;
    try {
        const QString path = QString::fromStdString(plc::SetupFilePath(iniFile));
        if (!QDir().mkpath(QFileInfo(path).absolutePath())) return LINK_ERR_SETUP_WRITE;
        QSettings ini(path, QSettings::IniFormat);
        ini.beginGroup(QString::fromUtf8(setupName));
        ini.remove("");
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
        ini.sync();
        return ini.status() == QSettings::NoError ? LINK_OK : LINK_ERR_SETUP_WRITE;
    } catch (...) {
        return LINK_ERR_INTERNAL;
    }
}
