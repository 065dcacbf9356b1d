// Toravel: operator and simulation station for the Morvandel wastewater-treatment skid.
#include <QApplication>

#include "app/PictureGrab.h"
#include "app/Station.h"
#include "config/DisplaySize.h"
#include "monitor/Hoofd.h"

int main(int argc, char* argv[]) {
    // The size the operator chose, on top of the desktop's scale factor.
    config::ApplyStoredDisplaySize();
    QApplication app(argc, argv);
    InitApplication();
    ArmPictureGrab();
    Station station;
    station.HoofdForm->show();
    GrabPictureIfAsked(*station.HoofdForm);
    return app.exec();
}
