// toravel-plc's event loop: a Modbus TCP server on one thread, serving the soft PLC to
// several stations at once, or a Modbus RTU slave on one serial line. Descriptors are
// non-blocking and one poll() waits on all of them, so a slow or silent client only ever
// holds up itself.
#pragma once

#include <signal.h>

#include <cstdint>
#include <string>
#include <vector>

#include "softplc/SoftPlc.h"
#include "softplc/server/ModbusReply.h"
#include "softplc/server/RtuFramer.h"
#include "softplc/server/SerialLine.h"
#include "softplc/server/StateFile.h"

namespace softplc::server {

struct ServerOptions {
    std::string listenAddress = "127.0.0.1";
    int port = 1502;            // 0: any free port (the chosen one is printed)
    int maxClients = 32;        // connections beyond this are closed at once
    int idleTimeoutMs = 60000;  // a client without a complete request this long is dropped
    std::string statePath;      // empty: the settings are not kept
    ServerMap map;
    SerialSettings serial;  // with a device: serve Modbus RTU on it instead of TCP
};

class Server {
  public:
    Server(SoftPlc& plc, ServerOptions options);
    ~Server();
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    // Binds and listens; false with *error on failure.
    bool listen(std::string* error);
    int port() const { return port_; }
    // Opens the serial line of options.serial; false with *error on failure.
    bool openSerial(std::string* error);

    // Serves until stopRequested() is true. waitMask is the signal mask in force while
    // waiting, so a stop signal blocked elsewhere wakes the loop at once.
    void run(const volatile sig_atomic_t& stopRequested, const sigset_t* waitMask);

    // Writes the state file if the retained settings changed since the last write.
    void saveStateIfChanged();

  private:
    struct Client {
        int fd = -1;
        MbapFramer in;
        std::vector<uint8_t> out;
        size_t outStart = 0;
        int64_t lastRequestMs = 0;
    };

    void acceptClients(int64_t nowMs);
    // False when the client is to be dropped.
    bool readClient(Client& client, int64_t nowMs);
    bool flushClient(Client& client);
    void dropClient(size_t index);

    void runSerial(const volatile sig_atomic_t& stopRequested, const sigset_t* waitMask);
    // False when reading the line failed.
    bool readSerial(int64_t nowUs);
    void answerFrames(int64_t nowUs);
    bool flushSerial();
    void closeSerial(const char* why);

    SoftPlc& plc_;
    ServerOptions options_;
    ModbusSlave slave_;
    int listenFd_ = -1;
    int port_ = 0;
    std::vector<Client> clients_;
    int serialFd_ = -1;
    int64_t reopenAtMs_ = 0;  // a hung-up line is tried again from then on
    RtuFramer serialIn_;
    std::vector<uint8_t> serialOut_;
    size_t serialOutStart_ = 0;
    RetentiveSettings saved_{};
    bool haveSaved_ = false;
};

int64_t MonotonicMs();
int64_t MonotonicUs();

}  // namespace softplc::server
