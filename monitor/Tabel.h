// The event text table: 50 configurable texts for the skid's events, loaded from and
// stored to the registry by the main window. No window shows them.
#pragma once

#include <QString>
#include <array>

inline constexpr int kEventTextCount = 50;
inline constexpr int kEventTextMaxLength = 42;

extern std::array<QString, kEventTextCount> EventTexts;

// The factory text of an entry.
QString DefaultEventText(int index);
// "EventTxt0" .. "EventTxt49".
QString EventValueName(int index);
// Fills the table with the factory texts (done once before any window exists).
void InitEventTexts();
