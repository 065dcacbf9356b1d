// The frame of a benchmark program that runs the station's windows: an offscreen
// application with a configuration folder of its own, the Modbus drivers, and one
// toravel-plc on a state file of its own for the benchmarks to use.
#pragma once

#include <benchmark/benchmark.h>
#include <signal.h>

#include <QApplication>
#include <QTemporaryDir>
#include <cstdio>
#include <filesystem>
#include <string>

#include "plc/modbus/ModbusLink.h"
#include "softplc/server/ServerProcess.h"

namespace bench {

inline int RunStationBenchmarks(int argc, char** argv, softplc::server::ServerProcess& server) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    QApplication app(argc, argv);
    plc::RegisterModbusDrivers();
    QTemporaryDir state;
    std::string error;
    if (!server.start({"--state", state.filePath("plc.state").toStdString()}, &error)) {
        std::fprintf(stderr, "cannot start toravel-plc: %s\n", error.c_str());
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    ::kill(server.pid(), SIGCONT);  // a benchmark may have left it frozen
    server.stop(SIGTERM);
    return 0;
}

}  // namespace bench
