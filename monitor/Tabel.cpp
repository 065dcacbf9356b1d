/*
 * Keeps the global table of 50 event texts and fills it with factory texts while the module
 * initialises, so the table is ready before any code reads it. Indices 0..36 get fixed texts and
 * 37..49 get "Reserve ".
 */
#include "monitor/Tabel.h"

std::array<QString, kEventTextCount> EventTexts;

namespace {

// Position is meaning: entries 17..32 are the clearing texts of 1..16 at an offset of 16 (1
// "Emergency stop", 17 "No Emergency stop"; 14 "Door opened", 30 "Door closed"), and 33/34 and
// 35/36 are pairs.
const char* const kDefaults[] = {
    "Unknown",
    "Emergency stop",
    "Collect failure",
    "Liquid leak in skid",
    "Power fail",
    "Rise of temp. H2O2",
    "Rise of temp. FA",
    "Water temp. to high",
    "Water temp. to low",
    "Low water pressure",
    "Low water level (RT)",
    "Low water level (WT)",
    "Low level FA (BT)",
    "Low level H2O2 (BT)",
    "Door opened",
    "PLC battery low",
    "PLC shutdown",
    "No Emergency stop",
    "No Collect failure",
    "No Liquid leak in skid",
    "No Power fail",
    "No Rise of temp. H2O2",
    "No Rise of temp. FA",
    "No Water temp. to high",
    "No Water temp. to low",
    "No Low water pressure",
    "No Low water level (RT)",
    "No Low water level (WT)",
    "No Low level FA (BT)",
    "No Low level H2O2 (BT)",
    "Door closed",
    "PLC battery good",
    "PLC start up",
    "No sewage flow",
    "Sewage flow",
    "To high level reactiontank",
    "No to high level reactiontank",
};
constexpr int kNamed = sizeof kDefaults / sizeof kDefaults[0];
static_assert(kNamed == 37, "entries 0..36 have their own texts");

// Module initialisation: the table holds the factory texts before any window exists.
const bool kInitialised = (InitEventTexts(), true);

}  // namespace

// Every index outside 0..36 falls back here, so DefaultEventText(40) and DefaultEventText(-1) both
// give "Reserve " with its trailing space.
QString DefaultEventText(int index) {
    if (index >= 0 && index < kNamed) return QString::fromLatin1(kDefaults[index]);
    return QStringLiteral("Reserve ");
}

QString EventValueName(int index) {
    return QStringLiteral("EventTxt%1").arg(index);
}

// Overwrites every entry, so calling it again discards any texts set since.
void InitEventTexts() {
    for (int i = 0; i < kEventTextCount; ++i)
        EventTexts[static_cast<size_t>(i)] = DefaultEventText(i);
}
