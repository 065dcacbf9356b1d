// The poll tick, the simulation switch and the alarm reset of the main window.
#include <QAction>
#include <QLabel>
#include <vector>

#include "monitor/Hoofd.h"
#include "monitor/ProcessPicture.h"
#include "monitor/TickStatus.h"
#include "plc/Connect.h"
#include "plc/Link.h"
#include "records/Hooks.h"
#include "skid/SkidMap.h"

namespace {

LinkResult ReadRegisters(const skid::Block& block) {
    const LinkResult result =
        LinkReadRegisters(ChannelHandle, block.media, block.first, block.count, RegBuffer);
    records::BlockRead(block, result, RegBuffer);
    return result;
}

LinkResult ReadFlags(const skid::Block& block, char* buffer) {
    const LinkResult result =
        LinkReadFlags(ChannelHandle, block.media, block.first, block.count, buffer);
    records::BlockRead(block, result, buffer);
    return result;
}

}  // namespace

void THoofdForm::Timer1Timer() {
    try {
        if (!IsOnline()) {
            if (WasOnline) {
                WasOnline = false;
                LinkLost();
            }
            Panel1->showOfflineLook();
            records::OfflineTick();
            return;
        }
        if (!WasOnline) {
            WasOnline = true;
            SetToolBar();
        }
        // Where the PLC can tell, a stopped program is shown as stopped.
        int32_t running = 1;
        const bool wasStopped = PlcStopped;
        PlcStopped = LinkRunState(ChannelHandle, &running) == LINK_OK && running == 0;
        if (wasStopped && !PlcStopped) Panel1->clearPlcStopped();

        // Each block goes to the picture as soon as it has arrived. A block that fails
        // shows its elements in their off-line look until a read of it succeeds again,
        // so that nothing on screen looks live that this tick did not read.
        std::vector<BlockFailure> failures;
        auto failed = [&](const skid::Block& block, LinkResult result) {
            failures.push_back({block, result});
        };
        char outputs[skid::blocks::Equipment.count + 1] = {};
        char eight[8 + 1] = {};
        char status[skid::blocks::Status.count + 1] = {};
        LinkResult r = LINK_OK;

        if ((r = ReadRegisters(skid::blocks::Values)) == LINK_OK) {
            Panel1->updateValues(RegBuffer);
        } else {
            Panel1->showValuesOffline();
            failed(skid::blocks::Values, r);
        }
        if ((r = ReadFlags(skid::blocks::Equipment, outputs)) == LINK_OK) {
            Panel1->updateEquipment(outputs);
        } else {
            Panel1->showEquipmentOffline();
            failed(skid::blocks::Equipment, r);
        }
        if ((r = ReadFlags(skid::blocks::ControlSwitches, eight)) == LINK_OK) {
            Panel1->updateControlSwitches(eight);
        } else {
            Panel1->showControlSwitchesOffline();
            failed(skid::blocks::ControlSwitches, r);
        }
        if ((r = ReadFlags(skid::blocks::LevelSwitches, eight)) == LINK_OK) {
            Panel1->updateLevelSwitches(eight, SimActive);
        } else {
            Panel1->showLevelSwitchesOffline(SimActive);
            failed(skid::blocks::LevelSwitches, r);
        }
        if (SimActive) {
            if ((r = ReadRegisters(skid::blocks::SimulatedLevels)) == LINK_OK) {
                Panel1->updateSimulatedLevels(RegBuffer);
            } else {
                Panel1->showSimulatedLevelsOffline();
                failed(skid::blocks::SimulatedLevels, r);
            }
        }
        if ((r = ReadFlags(skid::blocks::Card3, eight)) == LINK_OK) {
            Panel1->updateHighHigh(eight);
        } else {
            Panel1->showHighHighOffline();
            failed(skid::blocks::Card3, r);
        }
        if ((r = ReadFlags(skid::blocks::Status, status)) == LINK_OK) {
            Panel1->updateStatus(status);
        } else {
            Panel1->showStatusOffline();
            failed(skid::blocks::Status, r);
        }
        if (!IsOnline()) {
            // A read of this tick found the PLC gone (timeout, broken connection): the
            // disconnected state follows at once rather than a tick later.
            WasOnline = false;
            LinkLost();
            Panel1->showOfflineLook();
            return;
        }
        if (PlcStopped) Panel1->showPlcStopped();
        panel(0)->setText(TickStatusText(StatusText, PlcStopped, failures));
    } catch (...) {
        // A tick never takes the station down; the next tick reads again.
    }
}

void THoofdForm::SetToolBar() {
    if (!IsOnline()) return;
    char mode[2] = {};
    LastResult = ReadFlags(skid::blocks::SimulationMode, mode);
    if (LastResult != LINK_OK) {
        // The mode is unknown: the bars follow the level switches, and panel 3 claims
        // nothing.
        SimActive = false;
        panel(3)->clear();
        return;
    }
    SimActive = mode[0] == '1';
    SimulatieUit->setVisible(!SimActive);
    SimulatieAan->setVisible(SimActive);
    panel(3)->setText(SimActive ? "Simulatie is AAN" : "Simulatie is UIT");
}

void THoofdForm::SimulatieUitClick() {
    records::SimulationCommand(true,
                               LinkWriteFlag(ChannelHandle, skid::blocks::SimulationMode.media,
                                             skid::blocks::SimulationMode.first, 1, "1"));
    SetToolBar();
}

void THoofdForm::SimulatieAanClick() {
    records::SimulationCommand(false,
                               LinkWriteFlag(ChannelHandle, skid::blocks::SimulationMode.media,
                                             skid::blocks::SimulationMode.first, 1, "0"));
    SetToolBar();
}

LinkResult THoofdForm::WrFlag(int address, uint8_t value) {
    if (!IsOnline()) return LINK_ERR_NOT_OPEN;
    return LinkWriteFlag(ChannelHandle, LINK_MEDIA_FLAG, address, 1, value == 1 ? "1" : "0");
}

// The alarm light is a momentary push button: F615 is "1" while it is held.
void THoofdForm::P105MouseDown() {
    // Off-line the record has no connection either and keeps nothing.
    records::AlarmReset("F615 pulsed by the alarm light",
                        WrFlag(skid::blocks::AlarmReset.first, 1));
}

void THoofdForm::P105MouseUp() {
    WrFlag(skid::blocks::AlarmReset.first, 0);
}
