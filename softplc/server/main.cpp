// toravel-plc: the skid's soft PLC as a Modbus TCP server or a Modbus RTU slave.
#include <signal.h>
#include <sys/signalfd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>

#include "softplc/DefaultProgram.h"
#include "softplc/SoftPlc.h"
#include "softplc/server/Options.h"
#include "softplc/server/Server.h"
#include "softplc/server/StateFile.h"
#include "softplc/server/StateLock.h"

int main(int argc, char** argv) {
    using namespace softplc::server;
    const CommandLine cl = ParseCommandLine(argc, argv);
    if (cl.help) {
        std::fputs(UsageText().c_str(), stdout);
        return 0;
    }
    if (!cl.error.empty()) {
        std::fprintf(stderr, "toravel-plc: %s\n%s", cl.error.c_str(), UsageText().c_str());
        return 2;
    }

    softplc::SoftPlc plc(softplc::MakeDefaultProgram());
    plc.advanceTo(std::chrono::steady_clock::now());
    const std::string& statePath = cl.server.statePath;
    StateLock lock(statePath);
    bool damaged = false;
    if (!statePath.empty()) {
        // Only a regular file of a state file's size is read: a pipe would hang the start
        // and a device or a huge file would be read until memory runs out.
        if (const std::string unfit = UnfitStateFile(statePath); !unfit.empty()) {
            std::fprintf(stderr, "toravel-plc: %s\n", unfit.c_str());
            return 1;
        }
        std::error_code ec;
        const auto dir = std::filesystem::path(statePath).parent_path();
        if (!dir.empty()) std::filesystem::create_directories(dir, ec);
        // One server per state file: a second one would save its own settings over the
        // first one's.
        std::string error;
        if (!lock.take(&error)) {
            std::fprintf(stderr, "toravel-plc: %s\n", error.c_str());
            return 1;
        }
        RemoveStaleTemporaryFiles(statePath);
        bool missing = false;
        if (auto settings = ReadStateFile(statePath, &missing, &error)) {
            LoadRetentive(plc.memory(), *settings);
        } else if (!missing) {
            if (const std::string unfit = UnfitStateFile(statePath); !unfit.empty()) {
                std::fprintf(stderr, "toravel-plc: %s\n", unfit.c_str());
                return 1;
            }
            // A damaged file is left as it is for the operator to look at; the skid starts
            // on its own settings, and at the first change of a setting the file is moved
            // aside as .damaged-TIME before the new one is written.
            std::fprintf(stderr, "toravel-plc: ignoring %s: %s\n", statePath.c_str(),
                         error.c_str());
            damaged = true;
        }
    }

    // The stop signals are blocked and read from a descriptor the loop polls with its
    // sockets, so a stop is seen on the next pass however busy the server is. They are
    // blocked only now, so a start that hangs on its state file can still be stopped.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGHUP);  // a closed terminal or session stops it as cleanly
    sigprocmask(SIG_BLOCK, &stopSignals, nullptr);
    const int stopFd = ::signalfd(-1, &stopSignals, SFD_NONBLOCK | SFD_CLOEXEC);
    if (stopFd < 0) {
        std::perror("toravel-plc: signalfd");
        return 1;
    }
    signal(SIGPIPE, SIG_IGN);

    Server server(plc, cl.server);
    std::string error;
    const SerialSettings& serial = cl.server.serial;
    if (!serial.device.empty() ? !server.openSerial(&error) : !server.listen(&error)) {
        std::fprintf(stderr, "toravel-plc: %s\n", error.c_str());
        return 1;
    }
    if (!server.keepState(damaged, &lock, &error)) {
        std::fprintf(stderr, "toravel-plc: %s\n", error.c_str());
        return 1;
    }
    if (!serial.device.empty() && serial.dataBits != 8) {
        // Accepted because the station's setup offers it, but RTU frames are 8-bit binary.
        std::fprintf(stderr,
                     "toravel-plc: Modbus RTU needs 8 data bits; with %d, requests holding "
                     "bytes above 127 will not pass\n",
                     serial.dataBits);
    }
    if (!serial.device.empty()) {
        std::printf("toravel-plc serving unit %d on %s at %s\n", serial.unit, serial.device.c_str(),
                    SerialFraming(serial).c_str());
    } else {
        std::printf("toravel-plc listening on %s:%d\n", cl.server.listenAddress.c_str(),
                    server.port());
    }
    std::fflush(stdout);
    server.run(stopFd);
    if (!server.finishState()) {
        std::fprintf(stderr, "toravel-plc: the settings could not be kept in %s\n",
                     statePath.c_str());
        std::printf("toravel-plc stopped\n");
        return 3;
    }
    std::printf("toravel-plc stopped\n");
    return 0;
}
