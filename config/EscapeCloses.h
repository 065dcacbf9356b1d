// Escape closes a window, as it closes a dialog: for the station's tool windows (settings,
// information, simulation, journal, trends), which have no Close button of their own.
#pragma once

class QWidget;

namespace config {

// From now on Escape pressed anywhere in `window` closes it (a station window closed is
// hidden, alive for the next time). A popup open in it (a list, a calendar) takes Escape
// first, as ever.
void CloseOnEscape(QWidget* window);

}  // namespace config
