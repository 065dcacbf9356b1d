// Opening the serial line toravel-plc serves Modbus RTU on.
#pragma once

#include <string>

#include "modbus/BaudRates.h"

namespace softplc::server {

struct SerialSettings {
    std::string device;  // empty: no serial line, serve Modbus TCP
    int baud = modbus::kDefaultBaudRate;
    char parity = 'E';  // 'N', 'E' or 'O'
    int dataBits = 8;
    int stopBits = 1;
    int unit = 1;  // the slave address toravel-plc answers to
};

// True for the baud rates the line can be set to.
bool SerialBaudSupported(int baud);

// Opens the device non-blocking and sets it raw with the settings' framing, local (modem
// lines ignored) and with anything already waiting on it discarded. The descriptor, or -1
// with *error.
int OpenSerialLine(const SerialSettings& settings, std::string* error);

// "19200 8E1" and the like.
std::string SerialFraming(const SerialSettings& settings);

}  // namespace softplc::server
