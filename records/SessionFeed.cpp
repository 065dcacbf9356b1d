/*
 * Turns what the PLC session reports into calls on the Recorder. FeedFromSession connects three
 * session signals: whole ticks go to tick(), Lost and Reconnected status changes go to linkLost()
 * and reconnected(), and each finished request goes through RecordRequest. RecordRequest maps each
 * request kind to the recorder call for it and passes outcome.utcMs as the time it was carried
 * out. PlcName builds the PLC name that plcIs() carries into every event.
 */
#include "records/SessionFeed.h"

#include <QCoreApplication>
#include <QDateTime>

#include "plc/PlcSession.h"
#include "plc/TickPlan.h"
#include "records/Recorder.h"

namespace records {

// An empty port gives an empty name, and every caller then skips plcIs, so the recorder keeps the
// name it had. "TCP x" becomes "Modbus TCP x". The built-in skid is named by this process's id, so
// two stations' built-in skids never share a name. "Unknown" passes through unchanged. Any other
// port is taken as a serial line and gets its baud rate added.
QString PlcName(const plc::SessionStatus& status) {
    const QString port = QString::fromStdString(status.portName);
    if (port.isEmpty()) return QString();
    if (port.startsWith("TCP ")) return "Modbus " + port;
    if (port == "Built-in skid")
        return QString("Built-in skid of station process %1")
            .arg(QCoreApplication::applicationPid());
    if (port == "Unknown") return port;
    return "Modbus RTU " + port + " " + QString::fromStdString(status.baudRateName) + " Bd";
}

// The switch names every request kind, so a kind added later shows up here as a compiler warning
// about an unhandled enum value.
void RecordRequest(Recorder& recorder, const plc::Request& request, const plc::Outcome& outcome) {
    using plc::RequestKind;
    const QString words = QString::fromStdString(plc::Describe(request));
    const int64_t at = outcome.utcMs;  // when the session carried it out
    switch (request.kind) {
        case RequestKind::Open:
            // Also a failed attempt names the PLC it was made to.
            if (const QString plc = PlcName(outcome.status); !plc.isEmpty()) recorder.plcIs(plc);
            recorder.onlineCommand(outcome.result, at);
            if (outcome.status.skidNumber)
                recorder.skidNumber(static_cast<int>(*outcome.status.skidNumber & 0xFFFF));
            break;
        case RequestKind::Close:
            recorder.offlineCommand(outcome.result, at);
            break;
        case RequestKind::ReadRegisters:
            // Only a transfer of exactly R200..R221 is recorded. A read passes what came back; a
            // write passes what was sent.
            if (plc::SameBlock(request.block, skid::blocks::Settings))
                recorder.settingsRead(outcome.result, outcome.registers.data());
            break;
        case RequestKind::WriteRegisters:
            if (plc::SameBlock(request.block, skid::blocks::Settings))
                recorder.settingsWrite(request.registers.data(), outcome.result, at);
            break;
        case RequestKind::WriteFlag:
        case RequestKind::ToggleFlag:
            // F615 set resets the alarms, whoever set it; a toggle whose read failed wrote
            // nothing.
            if (request.block.first == skid::blocks::AlarmReset.first && outcome.flags == "1")
                recorder.alarmReset(QString::fromStdString(request.origin), outcome.result, at);
            break;
        case RequestKind::SetSimulation:
            // Simulation counts as on only when the request's flags are exactly "1".
            recorder.simulationCommand(request.flags == "1", outcome.result, at);
            break;
        case RequestKind::Run:
        case RequestKind::Stop:
        case RequestKind::Restart:
        case RequestKind::Clear:
            recorder.plcCommand(words, outcome.result, at);
            // A restart, or a clear of the registers, may change R200..R221 in the PLC; even
            // a failed one may have done part of it.
            if (request.kind == RequestKind::Restart ||
                (request.kind == RequestKind::Clear &&
                 (request.argument == LINK_MEDIA_REGISTER || request.argument == LINK_MEDIA_ALL)))
                recorder.settingsUnknown();
            break;
        case RequestKind::WriteClock: {
            const LinkClock& c = request.clock;
            // The time written to the PLC's clock goes into the event text as yyyy-MM-dd HH:mm:ss.
            const QDateTime set(QDate(c.year, c.month, c.day), QTime(c.hour, c.minute, c.second));
            recorder.plcCommand(words + " to " + set.toString("yyyy-MM-dd HH:mm:ss"),
                                outcome.result, at);
            break;
        }
        // Ticks arrive whole through tickReady, and reads of flags or the clock change nothing the
        // record keeps.
        case RequestKind::ReadFlags:
        case RequestKind::ReadClock:
        case RequestKind::Tick:
        case RequestKind::Sync:
            break;
    }
}

void FeedFromSession(Recorder& recorder, plc::PlcSession& session) {
    // The recorder is the context object, so each connection is dropped when the recorder goes,
    // and with the default connection type each lambda runs on the recorder's thread.
    QObject::connect(&session, &plc::PlcSession::tickReady, &recorder,
                     [&recorder](const plc::TickPtr& tick) {
                         // A null tick pointer is ignored.
                         if (tick) recorder.tick(*tick);
                     });
    QObject::connect(&session, &plc::PlcSession::statusChanged, &recorder,
                     [&recorder](const plc::SessionStatus& status) {
                         if (status.cause == plc::StatusCause::Lost)
                             recorder.linkLost(status.result);
                         if (status.cause == plc::StatusCause::Reconnected) {
                             // The name is set before reconnected() so the events that follow
                             // carry the PLC it reconnected to.
                             if (const QString plc = PlcName(status); !plc.isEmpty())
                                 recorder.plcIs(plc);
                             recorder.reconnected(
                                 status.skidNumber ? std::optional<int>(*status.skidNumber & 0xFFFF)
                                                   : std::nullopt);
                         }
                     });
    QObject::connect(&session, &plc::PlcSession::requestFinished, &recorder,
                     [&recorder](const plc::Request& request, const plc::Outcome& outcome) {
                         RecordRequest(recorder, request, outcome);
                     });
}

}  // namespace records
