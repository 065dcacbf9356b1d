// The publisher over TLS: a throwaway CA signs the broker's certificate for 127.0.0.1; the
// broker takes TLS on one listener and plain MQTT (for the test's host) on another. With
// the CA the station publishes; with another CA it refuses the broker and says so.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdlib>

#include "plant/Publisher.h"
#include "tests/plant/BrokerProcess.h"
#include "tests/plant/Subscriber.h"

namespace planttest {
namespace {

// Runs the command through the shell with all output discarded; true only for exit status 0.
bool RunQuietly(const std::string& command) {
    return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

// A CA (ca.crt) and a certificate for 127.0.0.1 signed by it (server.crt, server.key); and
// another CA (other.crt) that signed nothing of the broker's.
bool MakeCertificates(const std::string& dir) {
    // Single quotes keep a temporary path containing spaces as one shell word.
    const std::string d = "'" + dir + "'";
    return RunQuietly(
               "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=TestCA -keyout " + d +
               "/ca.key -out " + d + "/ca.crt") &&
           RunQuietly(
               "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=OtherCA -keyout " + d +
               "/other.key -out " + d + "/other.crt") &&
           RunQuietly("openssl req -newkey rsa:2048 -nodes -subj /CN=127.0.0.1 -keyout " + d +
                      "/server.key -out " + d + "/server.csr") &&
           RunQuietly("printf 'subjectAltName=IP:127.0.0.1\\n' > " + d + "/san.ext") &&
           RunQuietly("openssl x509 -req -days 1 -in " + d + "/server.csr -CA " + d +
                      "/ca.crt -CAkey " + d + "/ca.key -CAcreateserial -extfile " + d +
                      "/san.ext -out " + d + "/server.crt");
}

// Polls the condition and runs Qt events for up to 10 ms between checks, so the publisher living
// on this thread can progress. Returns false once more than timeoutMs has elapsed.
bool WaitUntil(const std::function<bool()>& done, int timeoutMs = 10000) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > timeoutMs) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

class TlsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (MosquittoPath().empty()) GTEST_SKIP() << "mosquitto is not installed";
        if (!RunQuietly("openssl version")) GTEST_SKIP() << "openssl is not installed";
        ASSERT_TRUE(MakeCertificates(dir.path().toStdString()));
        // The TLS listener gets its own free port, apart from broker.port(), which the test's host
        // uses.
        tlsPort = FreeLoopbackPort();
        const std::string d = dir.path().toStdString();
        // allow_anonymous lets both listeners take clients without credentials; cafile, certfile
        // and keyfile make the added listener speak TLS.
        broker.setExtraConfig("allow_anonymous true\nlistener " + std::to_string(tlsPort) +
                              " 127.0.0.1\ncafile " + d + "/ca.crt\ncertfile " + d +
                              "/server.crt\nkeyfile " + d + "/server.key\n");
        std::string error;
        ASSERT_TRUE(broker.start(&error)) << error;
    }

    // The caFile argument is the only thing that differs between the tests.
    std::unique_ptr<plant::Publisher> publisher(const QString& caFile) {
        plant::PublisherOptions options;
        options.settings.enabled = true;
        options.settings.host = "127.0.0.1";
        options.settings.port = tlsPort;
        options.settings.tls = true;
        options.settings.caFile = caFile;
        options.settings.nodeId = "Skid3";
        auto p = std::make_unique<plant::Publisher>(options);
        // The publisher is told its link is open on connection 1, which is what lets the node's
        // birth be expected.
        plc::SessionStatus open;
        open.state = plc::LinkState::Open;
        open.connection = 1;
        p->status(open);
        return p;
    }

    QTemporaryDir dir;
    BrokerProcess broker;
    int tlsPort = 0;
};

TEST_F(TlsTest, WithTheBrokersCaTheNodeIsBorn) {
    // Connects to the plain listener with a clean session.
    Subscriber host(broker.port());
    ASSERT_TRUE(host.connected());
    auto p = publisher(dir.filePath("ca.crt"));
    // The birth must come from group Toravel, node Skid3, through the TLS listener. On failure the
    // publisher's status text is printed.
    EXPECT_TRUE(host.waitFor([](const std::vector<Received>& all) {
        for (const Received& r : all)
            if (r.topic == "spBv1.0/Toravel/NBIRTH/Skid3") return true;
        return false;
    })) << p->statusText().toStdString();
    EXPECT_TRUE(WaitUntil([&] { return p->statusText().contains(": connected"); }));
}

TEST_F(TlsTest, ABrokerAnotherCaVouchesForIsRefused) {
    Subscriber host(broker.port());
    ASSERT_TRUE(host.connected());
    auto p = publisher(dir.filePath("other.crt"));
    // The handshake fails against a broker whose certificate the other CA never signed, and the
    // status shows the retry.
    ASSERT_TRUE(WaitUntil([&] { return p->statusText().contains("reconnecting"); }))
        << p->statusText().toStdString();
    // The host has seen nothing at the moment the retry is reported.
    EXPECT_EQ(host.count(), 0u);
}

}  // namespace
}  // namespace planttest
