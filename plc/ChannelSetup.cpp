/*
 * Resolves a channel setup record's zero fields to their defaults, checks a record and describes
 * it in text. Each Effective* function returns the field, or its default when the field is zero.
 * CheckSetup, PortName and BaudrateName read those fields only through them, so a zero means the
 * same everywhere. Host and device are fixed character arrays: HostOf and DeviceOf read them, and
 * SetTextField writes them. SetupFilePath places a relative file name in the user's configuration
 * folder.
 */
#include "plc/ChannelSetup.h"

#include <QDir>
#include <QStandardPaths>
#include <cstring>

namespace plc {

uint32_t EffectiveTimeoutMs(const LinkSetup& s) {
    return s.TimeoutMs ? s.TimeoutMs : kDefaultTimeoutMs;
}
uint32_t EffectiveTcpPort(const LinkSetup& s) {
    return s.TcpPort ? s.TcpPort : kDefaultTcpPort;
}
uint32_t EffectiveUnitId(const LinkSetup& s) {
    return s.UnitId ? s.UnitId : kDefaultUnitId;
}
uint32_t EffectiveBaudrate(const LinkSetup& s) {
    return s.Baudrate ? s.Baudrate : kDefaultBaudrate;
}
char EffectiveParity(const LinkSetup& s) {
    return s.Parity ? s.Parity : 'E';
}
int EffectiveDataBits(const LinkSetup& s) {
    return s.DataBits ? s.DataBits : 8;
}
int EffectiveStopBits(const LinkSetup& s) {
    return s.StopBits ? s.StopBits : 1;
}

bool AutoReconnectOn(const LinkSetup& s) {
    if (s.AutoReconnect == LINK_RECONNECT_ON) return true;
    if (s.AutoReconnect == LINK_RECONNECT_OFF) return false;
    // Any value other than ON or OFF falls back to the driver, so the simulated skid does not
    // reconnect by itself.
    return s.Driver == LINK_DRIVER_MODBUS_TCP || s.Driver == LINK_DRIVER_MODBUS_RTU;
}

std::string HostOf(const LinkSetup& s) {
    // strnlen stops at the array's end, so a field filled right up without a NUL still yields at
    // most sizeof chars.
    return std::string(s.Host, strnlen(s.Host, sizeof s.Host));
}
std::string DeviceOf(const LinkSetup& s) {
    return std::string(s.Device, strnlen(s.Device, sizeof s.Device));
}

bool SetTextField(char* field, size_t size, const std::string& text) {
    // size must be at least 1 so one byte stays free for the NUL: with size 4 and "abcdef", "abc"
    // is stored and false is returned.
    const size_t n = std::min(text.size(), size - 1);
    std::memset(field, 0, size);
    std::memcpy(field, text.data(), n);
    return n == text.size();
}

LinkSetup TcpSetup(const std::string& host, int port, uint32_t timeoutMs) {
    LinkSetup s;
    // Zeroing first sets every other field to its default.
    std::memset(&s, 0, sizeof s);
    s.Driver = LINK_DRIVER_MODBUS_TCP;
    SetTextField(s.Host, sizeof s.Host, host);
    // Port 0 means 502; a negative port wraps to a value above 65535, which CheckSetup rejects.
    s.TcpPort = static_cast<uint32_t>(port);
    s.TimeoutMs = timeoutMs;
    return s;
}

std::string CheckSetup(const LinkSetup& s) {
    const uint32_t timeout = EffectiveTimeoutMs(s);
    // The effective value is checked, so a zero timeout passes as 1000 ms.
    if (timeout < 50 || timeout > 60000)
        return "The response timeout must lie between 50 and 60000 ms.";
    // These checks assume OFF and NEVER are the highest valid values of their settings.
    if (s.AutoReconnect > LINK_RECONNECT_OFF) return "Unknown reconnect setting.";
    if (s.RunState > LINK_RUNSTATE_NEVER) return "Unknown run state setting.";
    switch (s.Driver) {
        case LINK_DRIVER_SIMULATED:
            return {};
        case LINK_DRIVER_MODBUS_TCP:
            if (HostOf(s).empty()) return "Enter the PLC's host name or IP address.";
            // Port 0 stands for 502, so only the upper bound needs checking.
            if (EffectiveTcpPort(s) > 65535) return "The TCP port must lie between 1 and 65535.";
            break;
        case LINK_DRIVER_MODBUS_RTU: {
            if (DeviceOf(s).empty()) return "Enter the serial device, for example /dev/ttyUSB0.";
            const uint32_t baud = EffectiveBaudrate(s);
            if (!modbus::IsBaudRate(baud)) {
                std::string rates;
                // The message lists every supported rate, separated by commas.
                for (int rate : modbus::kBaudRates)
                    rates += (rates.empty() ? "" : ", ") + std::to_string(rate);
                return "The baud rate must be one of " + rates + ".";
            }
            const char parity = EffectiveParity(s);
            if (parity != 'N' && parity != 'E' && parity != 'O')
                return "Parity must be None, Even or Odd.";
            if (EffectiveDataBits(s) != 7 && EffectiveDataBits(s) != 8)
                return "Data bits must be 7 or 8.";
            if (EffectiveStopBits(s) != 1 && EffectiveStopBits(s) != 2)
                return "Stop bits must be 1 or 2.";
            break;
        }
        default:
            return "Unknown driver in the channel setup.";
    }
    // Reached only for TCP and RTU; the simulated skid returned earlier. Unit id 0 means 1.
    if (EffectiveUnitId(s) > 247) return "The unit id must lie between 1 and 247.";
    return {};
}

std::string PortName(const LinkSetup& s) {
    switch (s.Driver) {
        case LINK_DRIVER_SIMULATED:
            return "Built-in skid";
        case LINK_DRIVER_MODBUS_TCP:
            return "TCP " + HostOf(s) + ":" + std::to_string(EffectiveTcpPort(s));
        case LINK_DRIVER_MODBUS_RTU:
            // The parity letter sits directly between data bits and stop bits.
            return DeviceOf(s) + " " + std::to_string(EffectiveDataBits(s)) + EffectiveParity(s) +
                   std::to_string(EffectiveStopBits(s));
        default:
            return "Unknown";
    }
}

std::string BaudrateName(const LinkSetup& s) {
    if (s.Driver == LINK_DRIVER_MODBUS_RTU) return std::to_string(EffectiveBaudrate(s));
    return "-";
}

std::string SetupFilePath(const char* iniFile) {
    const QString name = QString::fromUtf8(iniFile);
    if (QDir::isAbsolutePath(name)) return name.toStdString();
    const QString dir =
        QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + "/Toravel";
    return (dir + "/" + name).toStdString();
}

}  // namespace plc
