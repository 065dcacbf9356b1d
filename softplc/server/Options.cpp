/*
 * Turns toravel-plc's arguments into a CommandLine: server options filled from defaults, a help
 * flag, or an error text. ParseCommandLine walks the arguments in order, so a later option
 * overwrites an earlier one, and it returns at the first bad or missing value with that error set.
 * It also remembers the last TCP-only and serial-only option given, so that options for the
 * transport not in use are refused. Only when nothing else is wrong does it check the address map
 * with MapClash. UsageText prints the same default state path that the parser fills in.
 */
#include "softplc/server/Options.h"

#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <string_view>

namespace softplc::server {

namespace {

// True only when the whole text is a decimal int within low..high. from_chars rejects leading
// spaces and '+', "12x" fails because ptr stops short of the end, and an overflowing number sets
// ec. value is left untouched on failure, for example ToInt("248", 1, 247, v).
bool ToInt(std::string_view text, int low, int high, int& value) {
    int v = 0;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), v);
    if (r.ec != std::errc() || r.ptr != text.data() + text.size() || v < low || v > high)
        return false;
    value = v;
    return true;
}

}  // namespace

std::string UsageText() {
    return "Usage: toravel-plc [options]\n"
           "       toravel-plc --rtu DEVICE [serial options] [options]\n"
           "Serves the skid's soft PLC over Modbus TCP, or over Modbus RTU on a serial line.\n"
           "\n"
           "  --listen ADDRESS      IPv4 address to listen on (default 127.0.0.1)\n"
           "  --port N              TCP port (default 1502; 0 picks a free port)\n"
           "  --state PATH          file that keeps the settings R200..R221\n"
           "                        (default " +
           DefaultStatePath() +
           ")\n"
           "  --max-clients N       stations served at once (default 32)\n"
           "  --idle-timeout MS     drop a client silent this long (default 60000)\n"
           "  --rtu DEVICE          serve Modbus RTU on this serial line instead of TCP\n"
           "  --baud N              serial: baud rate (default 19200)\n"
           "  --parity N|E|O        serial: parity none, even or odd (default E)\n"
           "  --data-bits N         serial: 7 or 8 (default 8)\n"
           "  --stop-bits N         serial: 1 or 2 (default 1)\n"
           "  --unit N              unit id answered, 1..247 (serial default 1;\n"
           "                        over TCP every unit unless given)\n"
           "  --low-word-first      send the low word of each register first\n"
           "  --flag-base N         coil of flag F0 (default 0)\n"
           "  --register-base N     holding register of R0's high word (default 0)\n"
           "  --control-base N      first register of the command block (default 60000)\n"
           "  --help                show this text\n"
           "\n"
           "Flag F n is coil flag-base + n, register R n holding registers register-base\n"
           "+ 2n and + 2n + 1, the command block eight holding registers from control-base.\n"
           "Over TCP with --unit, requests for units other than N, 0 and 255 get exception\n"
           "11 (no answer from the unit). On a serial line, requests for other units are\n"
           "ignored and broadcasts (unit 0) are carried out without an answer.\n"
           "A request with a function code of 128 or more closes a TCP connection and is\n"
           "ignored on a serial line.\n"
           "Stops cleanly on SIGINT, SIGTERM or SIGHUP, saving the settings.\n";
}

// Checks XDG_STATE_HOME first, then HOME/.local/state, and falls back to the working directory
// when both are unset or empty. With only HOME set, the result is
// HOME/.local/state/toravel/toravel-plc.state.
std::string DefaultStatePath() {
    std::filesystem::path dir = ".";
    if (const char* state = std::getenv("XDG_STATE_HOME"); state && *state) {
        dir = state;
    } else if (const char* home = std::getenv("HOME"); home && *home) {
        dir = std::filesystem::path(home) / ".local" / "state";
    }
    return (dir / "toravel" / "toravel-plc.state").string();
}

CommandLine ParseCommandLine(int argc, const char* const* argv) {
    CommandLine cl;
    // Filled in before the loop so that a later --state overrides it.
    cl.server.statePath = DefaultStatePath();
    std::string tcpOption, serialOption;  // the last one given of each kind, for the check
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        // Takes the next argument as this option's value and moves i past it. When none is left,
        // it sets the error and returns nullptr, and every caller then returns at once.
        auto value = [&]() -> const char* {
            if (i + 1 >= argc) {
                cl.error = std::string(arg) + " needs a value";
                return nullptr;
            }
            return argv[++i];
        };
        // Help does not end parsing, so a bad option after it still sets error.
        if (arg == "--help" || arg == "-h") {
            cl.help = true;
        } else if (arg == "--low-word-first") {
            cl.server.map.lowWordFirst = true;
        } else if (arg == "--listen") {
            const char* v = value();
            if (!v) return cl;
            cl.server.listenAddress = v;
            tcpOption = arg;
        } else if (arg == "--rtu") {
            const char* v = value();
            if (!v) return cl;
            // Without this check, an empty device would silently mean "serve TCP", since an empty
            // device is how TCP is chosen.
            if (!*v) {
                cl.error = "--rtu needs a device";
                return cl;
            }
            cl.server.serial.device = v;
        } else if (arg == "--parity") {
            const char* v = value();
            if (!v) return cl;
            const std::string_view p = v;
            if (p != "N" && p != "E" && p != "O" && p != "n" && p != "e" && p != "o") {
                cl.error = "bad value for --parity: " + std::string(p) + " (N, E or O)";
                return cl;
            }
            // Clearing bit 0x20 upper-cases an ASCII letter, so 'e' (0x65) becomes 'E' (0x45), the
            // form OpenSerialLine compares against.
            cl.server.serial.parity = static_cast<char>(p[0] & ~0x20);
            serialOption = arg;
        } else if (arg == "--unit") {
            const char* v = value();
            if (!v) return cl;
            // ToInt writes serial.unit only on success, so a rejected value leaves the default in
            // place.
            if (!ToInt(v, 1, 247, cl.server.serial.unit)) {
                cl.error = "bad value for --unit: " + std::string(v);
                return cl;
            }
            // --unit applies to both transports, so it sets the TCP unit as well and counts as
            // neither transport's option.
            cl.server.tcpUnit = cl.server.serial.unit;
        } else if (arg == "--baud" || arg == "--data-bits" || arg == "--stop-bits") {
            const char* v = value();
            if (!v) return cl;
            SerialSettings& serial = cl.server.serial;
            // A baud rate must pass both the numeric range and SerialBaudSupported. For example,
            // 9600 is accepted, while 9601 is in range but fails the second test.
            const bool ok = arg == "--baud" ? ToInt(v, 1, 4000000, serial.baud) &&
                                                  SerialBaudSupported(serial.baud)
                            : arg == "--data-bits" ? ToInt(v, 7, 8, serial.dataBits)
                                                   : ToInt(v, 1, 2, serial.stopBits);
            if (!ok) {
                cl.error = "bad value for " + std::string(arg) + ": " + v;
                return cl;
            }
            serialOption = arg;
        } else if (arg == "--state") {
            const char* v = value();
            if (!v) return cl;
            cl.server.statePath = v;
        } else if (arg == "--flag-base" || arg == "--register-base" || arg == "--control-base") {
            const char* v = value();
            if (!v) return cl;
            int n = 0;
            // Each base alone is limited to 0..65535. Whether its whole block fits, and whether
            // the blocks overlap, is left to MapClash after the loop.
            if (!ToInt(v, 0, 65535, n)) {
                cl.error = "bad value for " + std::string(arg) + ": " + v;
                return cl;
            }
            // The conditional picks which field of the map is assigned.
            ServerMap& map = cl.server.map;
            (arg == "--flag-base"       ? map.flagBase
             : arg == "--register-base" ? map.registerBase
                                        : map.controlBase) = static_cast<uint32_t>(n);
        } else if (arg == "--port" || arg == "--max-clients" || arg == "--idle-timeout") {
            const char* v = value();
            if (!v) return cl;
            int n = 0;
            // The idle timeout goes through n and is copied only after the check. Its range,
            // 10..86400000 ms, is 10 ms to one day.
            const bool ok = arg == "--port"          ? ToInt(v, 0, 65535, cl.server.port)
                            : arg == "--max-clients" ? ToInt(v, 1, 1000, cl.server.maxClients)
                                                     : ToInt(v, 10, 86400000, n);
            if (!ok) {
                cl.error = "bad value for " + std::string(arg) + ": " + v;
                return cl;
            }
            if (arg == "--idle-timeout") cl.server.idleTimeoutMs = n;
            tcpOption = arg;
        } else {
            // Positional arguments are not taken either; anything not listed ends parsing.
            cl.error = "unknown option: " + std::string(arg);
            return cl;
        }
    }
    // Options of the other transport would silently do nothing; say so instead.
    if (cl.server.serial.device.empty() && !serialOption.empty())
        cl.error = serialOption + " needs --rtu DEVICE";
    else if (!cl.server.serial.device.empty() && !tcpOption.empty())
        cl.error = tcpOption + " does not apply to --rtu";
    // Runs only when nothing else failed, so the first error found is the one reported. An empty
    // result leaves error empty, which means success.
    if (cl.error.empty()) cl.error = MapClash(cl.server.map);
    return cl;
}

}  // namespace softplc::server
