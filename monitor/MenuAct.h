// Sets the main window's connection commands to the connected or disconnected state.
#pragma once

class QAction;
class QLabel;

struct MenuActTargets {
    QAction* SBCon;
    QAction* SBdiscon;
    QAction* SBVerbOpties;
    QAction* Online1;
    QAction* Offline1;
    QAction* ConnectionSettings;
    QAction* SBSim;
    QAction* SimulatieUit;
    QAction* SimulatieAan;
    QLabel* panel3;
};

// Online: connect hidden, disconnect shown, setup disabled, simulation window enabled;
// the simulation buttons and panel 3 are left to the poll cycle. Offline: the reverse,
// both simulation buttons hidden and panel 3 emptied.
void ApplyMenuAct(const MenuActTargets& t, bool online);
