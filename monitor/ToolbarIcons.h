// Pictures of the toolbar buttons, drawn in code at 23 x 23 pixels.
#pragma once

#include <QIcon>

namespace toolbar_icons {

QIcon Connect();
QIcon Disconnect();
QIcon ConnectionSettings();
QIcon Settings();
QIcon SimulationWindow();
QIcon SimulationOff();
QIcon SimulationOn();

}  // namespace toolbar_icons
