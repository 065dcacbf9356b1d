// The journal's words for the skid's alarms F106..F121: the configurable event text that
// names the alarm raised or cleared ("Emergency stop" / "No Emergency stop"), else the
// caption beside its indicator on the process picture. Both come from the skid's points.
#pragma once

#include <QString>
#include <functional>

namespace records {

// The current text of an entry of the event text table (index 0..49).
using EventTextLookup = std::function<QString(int index)>;

// Index of the event text for an alarm raised or cleared; -1 when no entry names it.
int AlarmEventIndex(int flag, bool raised);
// The caption of the alarm's indicator on the process picture ("Liquid leak").
QString AlarmCaption(int flag);
// The text an alarm edge is recorded with. A blank event text falls back to the caption,
// with " cleared" added when the alarm went away.
QString AlarmEventText(int flag, bool raised, const EventTextLookup& lookup);

}  // namespace records
