#include "settings/Instellingen.h"

TInstelForm::TInstelForm(QWidget* parent) : QWidget(parent, Qt::Window) {
    setWindowTitle("Settings ");
    resize(657, 492);
}
