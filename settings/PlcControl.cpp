#include "settings/PlcControl.h"

#include <array>

#include "config/RegistryIni.h"
#include "plc/Pcd.h"

namespace settings {

namespace {
constexpr std::array<int32_t, 6> kClearMedia = {PCD_MEDIA_OUTPUT,  PCD_MEDIA_REGISTER,
                                                PCD_MEDIA_FLAG,    PCD_MEDIA_TIMER,
                                                PCD_MEDIA_HISTORY, PCD_MEDIA_ALL};
}  // namespace

QStringList RestartItems() {
    return {"COLD", "WARM"};
}

int32_t RestartKind(int itemIndex) {
    return itemIndex == 1 ? 1 : 0;
}

QStringList ClearItems() {
    return {"OUTPUTS", "REGISTERS", "FLAGS", "TIMERS", "HISTORY", "ALL"};
}

int32_t ClearMedia(int itemIndex) {
    if (itemIndex < 0 || itemIndex >= static_cast<int>(kClearMedia.size()))
        return kClearMedia[kClearStartItem];
    return kClearMedia[static_cast<size_t>(itemIndex)];
}

QString CommandStatusText(PcdResult code) {
    return QString::fromLatin1(PcdMessage(code));
}

void WriteSimSwitch() {
    config::RegistryIni registry(config::kZuvKey);
    registry.writeString("Skid", "Sim", "1");
    registry.close();
}

}  // namespace settings
