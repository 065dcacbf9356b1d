// toravel-plc's event loop: a Modbus TCP server on one thread, serving the soft PLC to
// several stations at once, or a Modbus RTU slave on one serial line. Descriptors are
// non-blocking and one poll() waits on all of them, so a slow or silent client only ever
// holds up itself, and each pass serves one request of every client that has one, so a
// client that pipelines requests without pause takes its turn like the others. The
// settings are written to disk by a StateWriter thread; a reply to a request that
// changed them goes out once they are on disk (KeptSettings).
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "modbus/MbapFramer.h"
#include "modbus/RtuFramer.h"
#include "softplc/SoftPlc.h"
#include "softplc/server/KeptSettings.h"
#include "softplc/server/ModbusReply.h"
#include "softplc/server/ReplyQueue.h"
#include "softplc/server/SerialLine.h"

namespace softplc::server {

class StateLock;

struct ServerOptions {
    std::string listenAddress = "127.0.0.1";
    int port = 1502;            // 0: any free port (the chosen one is printed)
    int maxClients = 32;        // connections beyond this are closed at once
    int idleTimeoutMs = 60000;  // a client without a complete request this long is dropped
    int tcpUnit = 0;            // over TCP: 0 answers every unit id, else only this, 0 and 255
    std::string statePath;      // empty: the settings are not kept
    ServerMap map;
    SerialSettings serial;  // with a device: serve Modbus RTU on it instead of TCP
};

class Server {
  public:
    using Clock = std::chrono::steady_clock;

    Server(SoftPlc& plc, ServerOptions options);
    ~Server();
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    // Binds and listens; false with *error on failure.
    bool listen(std::string* error);
    int port() const { return port_; }
    // Opens the serial line of options.serial; false with *error on failure.
    bool openSerial(std::string* error);

    // Starts keeping the settings in options.statePath, taking what the PLC holds now as
    // what the file holds. damaged: the file there is damaged and is moved aside before
    // the first write. lock: the state file's lock, which this server holds (it must
    // outlive the server). False with *error when the writer cannot start.
    bool keepState(bool damaged, StateLock* lock, std::string* error);

    // Serves until stopFd (a signalfd of the stop signals) becomes readable.
    void run(int stopFd);

    // At stop: the last settings go to disk. False when they could not be kept.
    bool finishState();

  private:
    struct Client {
        int fd = -1;
        modbus::MbapFramer in;
        ReplyQueue out;
        Clock::time_point lastRequest;
        // Read no more: the replies owed are sent, then the connection is closed.
        bool closing = false;
    };

    void runTcp(int stopFd);
    void acceptClients(Clock::time_point now);
    // Closes the connections waiting on the listener when no descriptor is left for them.
    void refuseWaiting();
    // True when the client may have a request served now: its replies are not piling up.
    static bool TakesRequests(const Client& client);
    // One turn of a client in a pass: reads if it has no whole request buffered, serves
    // one request, sends what is ready. False when the client is to be dropped.
    bool serveClient(Client& client, short revents, Clock::time_point now);
    // False when reading failed (the client is to be dropped).
    bool receive(Client& client);
    void answerRequest(Client& client, Clock::time_point now);
    bool flushClient(Client& client);
    void dropClient(size_t index);

    void runSerial(int stopFd);
    // False when reading the line failed.
    bool readSerial(int64_t nowUs);
    void answerFrames(int64_t nowUs);
    bool flushSerial();
    void closeSerial(const char* why);

    void releaseSaved();
    void advancePlc();

    SoftPlc& plc_;
    ServerOptions options_;
    ModbusSlave slave_;
    int listenFd_ = -1;
    int spareFd_ = -1;  // given up to refuse a connection when descriptors run out
    Clock::time_point listenPausedUntil_{};
    int port_ = 0;
    std::vector<Client> clients_;
    int serialFd_ = -1;
    Clock::time_point reopenAt_{};  // a hung-up line is tried again from then on
    modbus::RtuFramer serialIn_;
    ReplyQueue serialOut_;
    KeptSettings settings_;
};

}  // namespace softplc::server
