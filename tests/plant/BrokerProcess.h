// A mosquitto broker for the plant network's tests: started on a free loopback port with a
// configuration of the test's own, ready once it takes connections, stopped by its process
// id. Restarting keeps the port, as a broker that comes back does.
#pragma once

#include <sys/types.h>

#include <string>

namespace planttest {

class BrokerProcess {
  public:
    BrokerProcess() = default;
    ~BrokerProcess();
    BrokerProcess(const BrokerProcess&) = delete;
    BrokerProcess& operator=(const BrokerProcess&) = delete;

    // Lines added to the listener's configuration (a password file, TLS files).
    void setExtraConfig(std::string lines) { extra_ = std::move(lines); }
    // Keeps the clients' sessions across a restart (on disk), and messages of every QoS for
    // clients that are away, as a broker that hosts rely on is set up.
    void setPersistent(bool on) { persistent_ = on; }
    // Starts on a free port (first start) or the same port again; false with the reason.
    bool start(std::string* error = nullptr);
    // SIGTERM and reaping; a broker that does not end within 5 s is killed.
    void stop();
    int port() const { return port_; }
    pid_t pid() const { return pid_; }
    // Where the broker's log goes.
    const std::string& logPath() const { return log_; }

  private:
    std::string dir_;
    std::string log_;
    std::string extra_;
    bool persistent_ = false;
    int port_ = 0;
    pid_t pid_ = -1;
};

// A loopback port nothing listens on at the moment of asking.
int FreeLoopbackPort();
// The mosquitto program, or empty when it is not installed.
std::string MosquittoPath();

}  // namespace planttest
