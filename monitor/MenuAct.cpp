/*
 * Sets every connection command for one link state from the single online flag or its inverse;
 * going offline also hides both simulation buttons and empties panel 3.
 */
#include "monitor/MenuAct.h"

#include <QAction>
#include <QLabel>

void ApplyMenuAct(const MenuActTargets& t, bool online) {
    t.SBCon->setVisible(!online);
    t.SBdiscon->setVisible(online);
    t.SBVerbOpties->setEnabled(!online);
    t.Online1->setChecked(online);
    t.Online1->setEnabled(!online);
    t.Offline1->setChecked(!online);
    t.Offline1->setEnabled(online);
    t.ConnectionSettings->setEnabled(!online);
    t.SBSim->setEnabled(online);
    if (!online) {
        t.SimulatieUit->setVisible(false);
        t.SimulatieAan->setVisible(false);
        t.panel3->clear();
    }
}
