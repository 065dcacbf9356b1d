// Toravel: operator and simulation station for the Morvandel wastewater-treatment skid.
#include <QApplication>

#include "app/PictureGrab.h"
#include "app/Restart.h"
#include "app/Station.h"
#include "app/StopSignals.h"
#include "config/DisplaySize.h"
#include "monitor/Hoofd.h"

int main(int argc, char* argv[]) {
    // The size the operator chose, on top of the desktop's scale factor.
    config::ApplyStoredDisplaySize();
    QApplication app(argc, argv);
    InitApplication();
    ArmPictureGrab();
    int result = 0;
    {
        Station station;
        station.HoofdForm->show();
        // Shut-down and log-out close the station as Exit does: the record says so.
        CloseOnStopSignals(*station.HoofdForm);
        GrabPictureIfAsked(*station.HoofdForm);
        result = app.exec();
    }
    // A new size was chosen with a restart: the station has closed and its windows and
    // record are gone; it starts again at the new size.
    RestartIfRequested(QCoreApplication::applicationFilePath(), app.arguments().mid(1));
    return result;
}
