#include "info/InfoRes.h"

TInfoResForm::TInfoResForm(QWidget* parent) : QWidget(parent, Qt::Window) {
    setWindowTitle("InfoResForm");
}
