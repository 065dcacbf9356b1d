#include "records/SessionFeed.h"

#include <QDateTime>

#include "plc/PlcSession.h"
#include "plc/TickPlan.h"
#include "records/Recorder.h"

namespace records {

void RecordRequest(Recorder& recorder, const plc::Request& request, const plc::Outcome& outcome) {
    using plc::RequestKind;
    const QString words = QString::fromStdString(plc::Describe(request));
    switch (request.kind) {
        case RequestKind::Open:
            recorder.onlineCommand(outcome.result);
            if (outcome.status.skidNumber)
                recorder.skidNumber(static_cast<int>(*outcome.status.skidNumber & 0xFFFF));
            break;
        case RequestKind::Close:
            recorder.offlineCommand(outcome.result);
            break;
        case RequestKind::ReadRegisters:
            if (plc::SameBlock(request.block, skid::blocks::Settings))
                recorder.settingsRead(outcome.result, outcome.registers.data());
            break;
        case RequestKind::WriteRegisters:
            if (plc::SameBlock(request.block, skid::blocks::Settings))
                recorder.settingsWrite(request.registers.data(), outcome.result);
            break;
        case RequestKind::WriteFlag:
        case RequestKind::ToggleFlag:
            // F615 set resets the alarms, whoever set it; a toggle whose read failed wrote
            // nothing.
            if (request.block.first == skid::blocks::AlarmReset.first && outcome.flags == "1")
                recorder.alarmReset(QString::fromStdString(request.origin), outcome.result);
            break;
        case RequestKind::SetSimulation:
            recorder.simulationCommand(request.flags == "1", outcome.result);
            break;
        case RequestKind::Run:
        case RequestKind::Stop:
        case RequestKind::Restart:
        case RequestKind::Clear:
            recorder.plcCommand(words, outcome.result);
            break;
        case RequestKind::WriteClock: {
            const LinkClock& c = request.clock;
            const QDateTime set(QDate(c.year, c.month, c.day), QTime(c.hour, c.minute, c.second));
            recorder.plcCommand(words + " to " + set.toString("yyyy-MM-dd HH:mm:ss"),
                                outcome.result);
            break;
        }
        case RequestKind::ReadFlags:
        case RequestKind::ReadClock:
        case RequestKind::Tick:
        case RequestKind::Sync:
            break;
    }
}

void FeedFromSession(Recorder& recorder, plc::PlcSession& session) {
    QObject::connect(&session, &plc::PlcSession::tickReady, &recorder,
                     [&recorder](const plc::TickPtr& tick) {
                         if (tick) recorder.tick(*tick);
                     });
    QObject::connect(&session, &plc::PlcSession::statusChanged, &recorder,
                     [&recorder](const plc::SessionStatus& status) {
                         if (status.cause == plc::StatusCause::Lost)
                             recorder.linkLost(status.result);
                         if (status.cause == plc::StatusCause::Reconnected)
                             recorder.reconnected(
                                 status.skidNumber ? std::optional<int>(*status.skidNumber & 0xFFFF)
                                                   : std::nullopt);
                     });
    QObject::connect(&session, &plc::PlcSession::requestFinished, &recorder,
                     [&recorder](const plc::Request& request, const plc::Outcome& outcome) {
                         RecordRequest(recorder, request, outcome);
                     });
}

}  // namespace records
