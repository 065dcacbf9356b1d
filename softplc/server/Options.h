// toravel-plc's command line.
#pragma once

#include <string>

#include "softplc/server/Server.h"

namespace softplc::server {

struct CommandLine {
    ServerOptions server;
    bool help = false;
    std::string error;  // non-empty: the command line was not understood
};

CommandLine ParseCommandLine(int argc, const char* const* argv);
std::string UsageText();

// Where the settings are kept when --state is not given: the user's state folder.
std::string DefaultStatePath();

}  // namespace softplc::server
