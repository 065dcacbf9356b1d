// The main window's "View" menu: the size the station is drawn at (100 to 200 percent),
// stored per user and applied from the next start.
#pragma once

#include <QString>

class THoofdForm;

// The text that tells the operator when a chosen size applies.
QString SizeChosenText(int percent);

// Adds "View" > "Size" before "About", the stored size checked.
void AddViewMenu(THoofdForm& form);
