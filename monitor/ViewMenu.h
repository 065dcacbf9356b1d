// The main window's "View" menu: the size the station is drawn at (100 to 200 percent),
// stored per user. The toolkit fixes the size when the program starts, so a new size
// offers to start the station again.
#pragma once

#include <QSize>
#include <QString>
#include <functional>

class THoofdForm;

// The question that tells the operator when a chosen size applies and offers a restart;
// on-line it says that the PLC link closes with the station.
QString SizeChosenText(int percent, bool online = false);

// Choosing a size: stores it and, when it differs from the size the station runs at, asks
// `restartNow` with SizeChosenText whether to start the station again now. A yes requests
// the restart (config::RequestRestart); the answer is returned, false when not asked.
bool ChooseDisplaySize(int percent, bool online,
                       const std::function<bool(const QString&)>& restartNow);

// Whether View > Size offers `percent`: the main window, `window` large at the size in
// effect, fits the screen's `available` room at that size (both in the toolkit's pixels at
// the size in effect). The size in effect and the smallest are always offered.
bool DisplaySizeOffered(int percent, int inEffect, QSize window, QSize available);

// Adds "View" > "Size" before "About", the stored size checked. A size chosen with a yes
// to the restart closes the main window as the operator would; the program starts again
// once it has shut down. Each time the menu opens, a size too large for the window's screen
// is shown disabled, and says why.
void AddViewMenu(THoofdForm& form);
