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

}  // namespace config
