#include "softplc/server/Options.h"

#include <charconv>
#include <cstdlib>
#include <string_view>

namespace softplc::server {

namespace {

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
           "Serves the skid's soft PLC over Modbus TCP.\n"
           "\n"
           "  --listen ADDRESS      IPv4 address to listen on (default 127.0.0.1)\n"
           "  --port N              TCP port (default 1502; 0 picks a free port)\n"
           "  --state PATH          file that keeps the settings R200..R221\n"
           "                        (default " +
           DefaultStatePath() +
           ")\n"
           "  --max-clients N       stations served at once (default 32)\n"
           "  --idle-timeout MS     drop a client silent this long (default 60000)\n"
           "  --low-word-first      send the low word of each register first\n"
           "  --flag-base N         coil of flag F0 (default 0)\n"
           "  --register-base N     holding register of R0's high word (default 0)\n"
           "  --control-base N      first register of the command block (default 60000)\n"
           "  --help                show this text\n"
           "\n"
           "Flag F n is coil flag-base + n, register R n holding registers register-base\n"
           "+ 2n and + 2n + 1, the command block eight holding registers from control-base.\n"
           "Stops cleanly on SIGINT or SIGTERM.\n";
}

std::string DefaultStatePath() {
    std::string dir;
    if (const char* state = std::getenv("XDG_STATE_HOME"); state && *state) {
        dir = state;
    } else if (const char* home = std::getenv("HOME"); home && *home) {
        dir = std::string(home) + "/.local/state";
    } else {
        dir = ".";
    }
    return dir + "/toravel/toravel-plc.state";
}

CommandLine ParseCommandLine(int argc, const char* const* argv) {
    CommandLine cl;
    cl.server.statePath = DefaultStatePath();
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        auto value = [&]() -> const char* {
            if (i + 1 >= argc) {
                cl.error = std::string(arg) + " needs a value";
                return nullptr;
            }
            return argv[++i];
        };
        if (arg == "--help" || arg == "-h") {
            cl.help = true;
        } else if (arg == "--low-word-first") {
            cl.server.map.lowWordFirst = true;
        } else if (arg == "--listen") {
            const char* v = value();
            if (!v) return cl;
            cl.server.listenAddress = v;
        } else if (arg == "--state") {
            const char* v = value();
            if (!v) return cl;
            cl.server.statePath = v;
        } else if (arg == "--flag-base" || arg == "--register-base" || arg == "--control-base") {
            const char* v = value();
            if (!v) return cl;
            int n = 0;
            if (!ToInt(v, 0, 65535, n)) {
                cl.error = "bad value for " + std::string(arg) + ": " + v;
                return cl;
            }
            ServerMap& map = cl.server.map;
            (arg == "--flag-base"       ? map.flagBase
             : arg == "--register-base" ? map.registerBase
                                        : map.controlBase) = static_cast<uint32_t>(n);
        } else if (arg == "--port" || arg == "--max-clients" || arg == "--idle-timeout") {
            const char* v = value();
            if (!v) return cl;
            int n = 0;
            const bool ok = arg == "--port"          ? ToInt(v, 0, 65535, cl.server.port)
                            : arg == "--max-clients" ? ToInt(v, 1, 1000, cl.server.maxClients)
                                                     : ToInt(v, 10, 86400000, n);
            if (!ok) {
                cl.error = "bad value for " + std::string(arg) + ": " + v;
                return cl;
            }
            if (arg == "--idle-timeout") cl.server.idleTimeoutMs = n;
        } else {
            cl.error = "unknown option: " + std::string(arg);
            return cl;
        }
    }
    return cl;
}

}  // namespace softplc::server
