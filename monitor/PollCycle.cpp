// The poll tick, the simulation switch and the alarm reset of the main window.
#include "monitor/Hoofd.h"

void THoofdForm::Timer1Timer() {}
void THoofdForm::SetToolBar() {}
void THoofdForm::SimulatieUitClick() {}
void THoofdForm::SimulatieAanClick() {}
void THoofdForm::WrFlag(int, uint8_t) {}
void THoofdForm::P105MouseDown() {}
void THoofdForm::P105MouseUp() {}
