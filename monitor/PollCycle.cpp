// The poll tick, the simulation switch and the alarm reset of the main window. The PLC
// session reads; this side shows what one tick read, as a whole.
#include <QAction>
#include <QLabel>
#include <vector>

#include "monitor/Hoofd.h"
#include "monitor/ProcessPicture.h"
#include "monitor/TickStatus.h"
#include "plc/PlcSession.h"
#include "plc/TickPlan.h"
#include "skid/SkidMap.h"

namespace {

// How each of the picture's blocks reaches it: its update with the values read, and the
// off-line look of its elements when the read failed.
struct BlockView {
    skid::Block block;
    void (*update)(ProcessPicture&, const plc::BlockRead&, bool simActive);
    void (*offline)(ProcessPicture&, bool simActive);
};

const std::vector<BlockView>& Views() {
    using namespace skid::blocks;
    using P = ProcessPicture;
    using R = plc::BlockRead;
    static const std::vector<BlockView> views = {
        {Values, [](P& p, const R& r, bool) { p.updateValues(r.values()); },
         [](P& p, bool) { p.showValuesOffline(); }},
        {Equipment, [](P& p, const R& r, bool) { p.updateEquipment(r.chars()); },
         [](P& p, bool) { p.showEquipmentOffline(); }},
        {ControlSwitches, [](P& p, const R& r, bool) { p.updateControlSwitches(r.chars()); },
         [](P& p, bool) { p.showControlSwitchesOffline(); }},
        {LevelSwitches,
         [](P& p, const R& r, bool simActive) { p.updateLevelSwitches(r.chars(), simActive); },
         [](P& p, bool simActive) { p.showLevelSwitchesOffline(simActive); }},
        {SimulatedLevels, [](P& p, const R& r, bool) { p.updateSimulatedLevels(r.values()); },
         [](P& p, bool) { p.showSimulatedLevelsOffline(); }},
        {Card3, [](P& p, const R& r, bool) { p.updateHighHigh(r.chars()); },
         [](P& p, bool) { p.showHighHighOffline(); }},
        {Status, [](P& p, const R& r, bool) { p.updateStatus(r.chars()); },
         [](P& p, bool) { p.showStatusOffline(); }},
    };
    return views;
}

}  // namespace

void THoofdForm::Timer1Timer(const plc::TickPtr& tick) {
    try {
        if (!tick || !tick->picture) return;  // a tick of the simulation window only
        if (tick->state != plc::LinkState::Open && tick->pictureBlocks.empty()) {
            Panel1->showOfflineLook();
            return;
        }
        if (tick->firstOfConnection) {
            const auto& read = tick->simulationModeRead;
            SetToolBar(read && read->ok() ? std::optional<bool>(read->flags[0] == '1')
                                          : std::nullopt);
        }
        // Where the PLC tells its run state, a stopped program is shown as stopped; a PLC
        // that cannot tell, or a failed read, is never called stopped.
        const bool wasStopped = PlcStopped;
        PlcStopped = tick->running.has_value() && !*tick->running;
        if (wasStopped && !PlcStopped) Panel1->clearPlcStopped();

        // Each block the tick read reaches the picture; a block that failed shows its
        // elements in their off-line look until a read of it succeeds again, so that
        // nothing on screen looks live that this tick did not read.
        // The blocks were read for the simulation mode the session knew at the time.
        const bool simActive = tick->simulationMode.value_or(false);
        std::vector<BlockFailure> failures;
        for (const plc::BlockRead& read : tick->pictureBlocks) {
            for (const BlockView& view : Views()) {
                if (!plc::SameBlock(view.block, read.block)) continue;
                if (read.ok()) {
                    view.update(*Panel1, read, simActive);
                } else {
                    view.offline(*Panel1, simActive);
                    failures.push_back({read.block, read.result});
                }
            }
        }
        if (tick->linkLost || tick->state != plc::LinkState::Open) {
            // A read of this tick found the PLC gone: the session has said so, and the
            // picture claims nothing it did not read.
            Panel1->showOfflineLook();
            return;
        }
        if (PlcStopped) Panel1->showPlcStopped();
        setPanel0(TickStatusText(StatusText, PlcStopped, failures));
    } catch (...) {
        // A tick never takes the station down; the next tick reads again.
    }
}

void THoofdForm::SetToolBar(std::optional<bool> mode) {
    if (!session_.isOnline()) return;
    if (!mode) {
        // The mode is unknown: the bars follow the level switches, and panel 3 claims
        // nothing.
        SimActive = false;
        panel(3)->clear();
        return;
    }
    SimActive = *mode;
    SimulatieUit->setVisible(!SimActive);
    SimulatieAan->setVisible(SimActive);
    panel(3)->setText(SimActive ? "Simulatie is AAN" : "Simulatie is UIT");
}

void THoofdForm::setSimulation(bool on) {
    // The buttons wait for the PLC's answer: the mode shown is the one read back.
    SimulatieUit->setEnabled(false);
    SimulatieAan->setEnabled(false);
    plc::PlcReply* reply = session_.setSimulation(on);
    connect(reply, &plc::PlcReply::finished, this, [this, reply] {
        SimulatieUit->setEnabled(true);
        SimulatieAan->setEnabled(true);
        if (reply->outcome().connection != session_.connection()) return;
        SetToolBar(reply->outcome().simulationMode);
    });
}

void THoofdForm::SimulatieUitClick() {
    setSimulation(true);
}

void THoofdForm::SimulatieAanClick() {
    setSimulation(false);
}

void THoofdForm::WrFlag(int address, uint8_t value, const char* origin) {
    if (!session_.isOnline()) return;
    session_.writeFlag(address, value == 1, origin);
}

// The alarm light is a momentary push button: F615 is "1" while it is held.
void THoofdForm::P105MouseDown() {
    WrFlag(skid::blocks::AlarmReset.first, 1, "F615 pulsed by the alarm light");
}

void THoofdForm::P105MouseUp() {
    WrFlag(skid::blocks::AlarmReset.first, 0);
}
