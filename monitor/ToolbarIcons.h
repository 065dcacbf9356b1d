// Pictures of the toolbar buttons, drawn in code on 23 x 23 pixels and painted anew at
// the size the toolbar shows them (46 x 46 device pixels at 200 %).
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
