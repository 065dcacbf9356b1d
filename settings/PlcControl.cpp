#include "settings/PlcControl.h"

#include <array>

#include "config/RegistryIni.h"
#include "plc/Link.h"

namespace settings {

namespace {
constexpr std::array<int32_t, 6> kClearMedia = {LINK_MEDIA_OUTPUT,  LINK_MEDIA_REGISTER,
                                                LINK_MEDIA_FLAG,    LINK_MEDIA_TIMER,
                                                LINK_MEDIA_HISTORY, LINK_MEDIA_ALL};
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

QString CommandStatusText(LinkResult code) {
    return QString::fromLatin1(LinkMessage(code));
}

void WriteSimSwitch() {
    config::RegistryIni registry(config::kZuvKey);
    registry.writeString("Skid", "Sim", "1");
    registry.close();
}

}  // namespace settings
