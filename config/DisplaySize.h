// How large the station draws its windows: a size of 100, 125, 150 or 200 percent,
// stored per user and applied at start-up on top of the desktop's own scale factor.
#pragma once

#include <QByteArray>
#include <QString>
#include <array>

namespace config {

inline constexpr std::array<int, 4> kDisplaySizes{100, 125, 150, 200};

// The size a stored text names; 100 for a missing or unknown one.
int DisplaySizeFromText(const QString& text);
// "Software\Toravel", section "View", value "Size".
int StoredDisplaySize();
void StoreDisplaySize(int percent);
// The toolkit's scale factor for a size, on top of a factor already asked for (empty: 1).
QByteArray ScaleFactorFor(int percent, const QByteArray& already);
// Sets the toolkit's scale factor from the stored size; before the application exists.
void ApplyStoredDisplaySize();
// The size the station runs at: the one ApplyStoredDisplaySize applied, 100 before.
int DisplaySizeInEffect();
// Puts the toolkit's scale factor back as the station found it at start, so that a station
// started from this one applies its own stored size on the desktop's factor alone.
void UndoAppliedDisplaySize();

// A size applies only from a start, as the toolkit fixes its scale factor then. Choosing
// one can ask for the station to be started again once it has closed.
void RequestRestart(bool requested);
bool RestartRequested();

}  // namespace config
