/*
 * Turns a skid alarm flag into the words the journal records for its raising or clearing,
 * preferring the configurable event text and falling back to the indicator's caption or the bare
 * flag number.
 */
#include "records/AlarmNames.h"

#include "skid/Points.h"

namespace records {

int AlarmEventIndex(int flag, bool raised) {
    const skid::Point* p = skid::FindFlag(flag);
    // Only the raised index is tested, so a point without one yields -1 for both edges.
    if (!p || p->eventRaised < 0) return -1;
    return raised ? p->eventRaised : p->eventCleared;
}

QString AlarmCaption(int flag) {
    // The alarm light P105 and the alarms' indicators P106..P121 carry captions.
    const skid::Point* p = skid::FindFlag(flag);
    if (p && flag >= skid::points::AlarmLight.address &&
        flag <= skid::points::AlarmReactionHigh.address)
        return QString::fromUtf8(p->name);
    return QString("F%1").arg(flag);
}

QString AlarmEventText(int flag, bool raised, const EventTextLookup& lookup) {
    const int index = AlarmEventIndex(flag, raised);
    if (index >= 0 && lookup) {
        const QString text = lookup(index).trimmed();
        if (!text.isEmpty()) return text;
    }
    // An unknown flag 999 cleared with no lookup gives "F999 cleared".
    return raised ? AlarmCaption(flag) : AlarmCaption(flag) + " cleared";
}

}  // namespace records
