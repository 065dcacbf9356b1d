#include "records/AlarmNames.h"

#include "resources/picture/PictureLayout.h"
#include "skid/SkidMap.h"

namespace records {

namespace {

struct AlarmTexts {
    int flag;
    int raised;  // index in the event text table
    int cleared;
};

// Which of the default event texts names which alarm flag.
constexpr AlarmTexts kAlarmTexts[] = {
    {skid::kFlagAlarmLeak, 3, 19},           {skid::kFlagAlarmReactionLow, 10, 26},
    {skid::kFlagAlarmWaterTankLow, 11, 27},  {skid::kFlagAlarmFaBufferLow, 12, 28},
    {skid::kFlagAlarmH2o2BufferLow, 13, 29}, {skid::kFlagAlarmLowPressure, 9, 25},
    {skid::kFlagAlarmEmergencyStop, 1, 17},  {skid::kFlagAlarmBreakers, 2, 18},
    {skid::kFlagAlarmTempHigh, 7, 23},       {skid::kFlagAlarmTempLow, 8, 24},
    {skid::kFlagAlarmH2o2TempRise, 5, 21},   {skid::kFlagAlarmFaTempRise, 6, 22},
    {skid::kFlagAlarmPowerFail, 4, 20},      {skid::kFlagAlarmLowBattery, 15, 31},
    {skid::kFlagAlarmNoSewageFlow, 33, 34},  {skid::kFlagAlarmReactionHigh, 35, 36},
};
static_assert(std::size(kAlarmTexts) == skid::kLastAlarm - skid::kFirstAlarm + 1);

}  // namespace

int AlarmEventIndex(int flag, bool raised) {
    for (const AlarmTexts& a : kAlarmTexts)
        if (a.flag == flag) return raised ? a.raised : a.cleared;
    return -1;
}

QString AlarmCaption(int flag) {
    for (const picture::IndicatorSpec& indicator : picture::kIndicators)
        if (indicator.flag == flag) return QString::fromUtf8(indicator.caption);
    return QString("F%1").arg(flag);
}

QString AlarmEventText(int flag, bool raised, const EventTextLookup& lookup) {
    const int index = AlarmEventIndex(flag, raised);
    if (index >= 0 && lookup) {
        const QString text = lookup(index).trimmed();
        if (!text.isEmpty()) return text;
    }
    return raised ? AlarmCaption(flag) : AlarmCaption(flag) + " cleared";
}

}  // namespace records
