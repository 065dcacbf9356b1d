#include "simulation/Sim.h"

TSimForm::TSimForm(QWidget* parent) : QWidget(parent, Qt::Window) {}
