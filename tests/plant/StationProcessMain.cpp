// A station that publishes and is then killed: a PLC session on the built-in skid, ticking
// by its own clock, with the plant network's publisher on the broker at 127.0.0.1:<port>.
// The tests end it with SIGKILL, as a crash or a pulled plug would.
//
//   plant_station_process <port>
#include <QCoreApplication>
#include <cstdio>
#include <cstdlib>

#include "plant/Publisher.h"
#include "plc/PlcSession.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <port>\n", argv[0]);
        return 2;
    }
    plc::PlcSession session;
    plant::PublisherOptions options;
    options.settings.enabled = true;
    options.settings.host = "127.0.0.1";
    options.settings.port = std::atoi(argv[1]);
    options.settings.groupId = "Kill";
    options.settings.nodeId = "Skid9";
    plant::Publisher publisher(options);
    plant::FeedFromStation(publisher, session, nullptr);
    session.open();
    return app.exec();
}
