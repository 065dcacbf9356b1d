/*
 * Turns the radio items of the PLC control page into the restart kinds and media codes the library
 * takes, and words the confirmation asked before each command. The clear items' names and their
 * codes come from the same kClearMedia array, so an item index means the same medium everywhere.
 * ClearQuestion maps a code back to its item to name it.
 */
#include "settings/PlcControl.h"

#include <algorithm>
#include <array>

#include "config/RegistryIni.h"
#include "plc/Link.h"
#include "plc/SessionRequest.h"

namespace settings {

namespace {
// The item order on the page; item i clears kClearMedia[i], so reordering this array moves names
// and codes together.
constexpr std::array<int32_t, 6> kClearMedia = {LINK_MEDIA_OUTPUT,  LINK_MEDIA_REGISTER,
                                                LINK_MEDIA_FLAG,    LINK_MEDIA_TIMER,
                                                LINK_MEDIA_HISTORY, LINK_MEDIA_ALL};
}  // namespace

QStringList RestartItems() {
    return {"COLD", "WARM"};
}

int32_t RestartKind(int itemIndex) {
    // Any index other than 1, including -1 when nothing is checked, gives COLD (0); 1 gives WARM.
    return itemIndex == 1 ? 1 : 0;
}

QStringList ClearItems() {
    QStringList items;
    for (const int32_t media : kClearMedia) items << plc::ClearMediaName(media);
    return items;
}

int32_t ClearMedia(int itemIndex) {
    // An out-of-range index, such as -1 from a group with nothing checked, falls back to the start
    // item: index 2, LINK_MEDIA_FLAG.
    if (itemIndex < 0 || itemIndex >= static_cast<int>(kClearMedia.size()))
        return kClearMedia[kClearStartItem];
    return kClearMedia[static_cast<size_t>(itemIndex)];
}

bool ClearChangesSettings(int32_t media) {
    // Only these two media reset R200..R221, so only they make the caller mark the shown settings
    // as not read.
    return media == LINK_MEDIA_REGISTER || media == LINK_MEDIA_ALL;
}

QString StopQuestion() {
    return "Stop the PLC?\n\nThe PLC program stops: the skid's pumps, valves and heater are no "
           "longer controlled until the PLC is run again.";
}

QString RestartQuestion(int itemIndex) {
    return QString(
               "Restart the PLC (%1)?\n\nThe PLC program stops and starts again; the "
               "process is interrupted.")
        .arg(RestartItems().value(RestartKind(itemIndex)));
}

QString ClearQuestion(int itemIndex) {
    const int32_t media = ClearMedia(itemIndex);
    // The code is mapped back to its position, so a fallback medium is named by its own item and
    // not by the requested index.
    const QString name = ClearItems().value(static_cast<int>(
        std::find(kClearMedia.begin(), kClearMedia.end(), media) - kClearMedia.begin()));
    QString what;
    switch (media) {
        case LINK_MEDIA_REGISTER:
            // The skid's program does not run on empty settings: it puts its factory values
            // back into R200..R221 at its next scan.
            what =
                "All registers are cleared. The process settings R200..R221 go back to the "
                "skid program's factory values; the settings written from this station are "
                "lost.";
            break;
        case LINK_MEDIA_ALL:
            what =
                "Outputs, registers, flags, timers and history are cleared. The process "
                "settings R200..R221 go back to the skid program's factory values.";
            break;
        case LINK_MEDIA_OUTPUT:
            what = "All outputs of the PLC are switched off.";
            break;
        case LINK_MEDIA_FLAG:
            what =
                "All flags are cleared, among them the control switches and the simulation "
                "mode.";
            break;
        case LINK_MEDIA_TIMER:
            what = "All timers are cleared.";
            break;
        // The only other code in kClearMedia is LINK_MEDIA_HISTORY.
        default:
            what = "The PLC's history is cleared.";
            break;
    }
    return QString("Clear the PLC's %1?\n\n%2").arg(name, what);
}

QString CommandStatusText(LinkResult code) {
    return QString::fromLatin1(LinkMessage(code));
}

void WriteSimSwitch() {
    config::RegistryIni registry(config::kZuvKey);
    registry.writeString("Skid", "Sim", "1");
    registry.close();
}

}  // namespace settings
