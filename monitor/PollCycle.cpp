// The poll tick, the simulation switch and the alarm reset of the main window.
#include <QAction>
#include <QLabel>

#include "monitor/Hoofd.h"
#include "monitor/ProcessPicture.h"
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
            WasOnline = false;
            Panel1->showOfflineLook();
            records::OfflineTick();
            return;
        }
        if (!WasOnline) {
            WasOnline = true;
            SetToolBar();
        }
        // Each block goes to the picture as soon as it has arrived; a block that fails
        // leaves its elements as they were and the tick goes on with the next read.
        char outputs[skid::blocks::Equipment.count + 1] = {};
        char eight[8 + 1] = {};
        char status[skid::blocks::Status.count + 1] = {};

        if (ReadRegisters(skid::blocks::Values) == LINK_OK) Panel1->updateValues(RegBuffer);
        if (ReadFlags(skid::blocks::Equipment, outputs) == LINK_OK)
            Panel1->updateEquipment(outputs);
        if (ReadFlags(skid::blocks::ControlSwitches, eight) == LINK_OK)
            Panel1->updateControlSwitches(eight);
        if (ReadFlags(skid::blocks::LevelSwitches, eight) == LINK_OK)
            Panel1->updateLevelSwitches(eight, SimActive);
        if (SimActive && ReadRegisters(skid::blocks::SimulatedLevels) == LINK_OK)
            Panel1->updateSimulatedLevels(RegBuffer);
        if (ReadFlags(skid::blocks::Card3, eight) == LINK_OK) Panel1->updateHighHigh(eight);
        if (ReadFlags(skid::blocks::Status, status) == LINK_OK) Panel1->updateStatus(status);
    } catch (...) {
        // A tick never takes the station down; the next tick reads again.
    }
}

void THoofdForm::SetToolBar() {
    if (!IsOnline()) return;
    char mode[2] = {};
    LastResult = ReadFlags(skid::blocks::SimulationMode, mode);
    if (LastResult != LINK_OK) return;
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

void THoofdForm::WrFlag(int address, uint8_t value) {
    if (!IsOnline()) return;
    LinkWriteFlag(ChannelHandle, LINK_MEDIA_FLAG, address, 1, value == 1 ? "1" : "0");
}

// The alarm light is a momentary push button: F615 is "1" while it is held.
void THoofdForm::P105MouseDown() {
    WrFlag(skid::blocks::AlarmReset.first, 1);
    records::AlarmReset();
}

void THoofdForm::P105MouseUp() {
    WrFlag(skid::blocks::AlarmReset.first, 0);
}
