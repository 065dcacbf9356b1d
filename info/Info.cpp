#include "info/Info.h"

TInfoForm::TInfoForm(QWidget* parent) : QWidget(parent, Qt::Window) {
    setWindowTitle("Info");
}
