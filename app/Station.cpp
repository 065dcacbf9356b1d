#include "app/Station.h"

#include <QApplication>

#include "config/Fonts.h"
#include "info/Info.h"
#include "info/InfoRes.h"
#include "monitor/Hoofd.h"
#include "monitor/Tabel.h"
#include "plc/modbus/ModbusLink.h"
#include "settings/Instellingen.h"
#include "simulation/Sim.h"

void InitApplication() {
    QApplication::setApplicationName("Toravel");
    // The station's title is "Skid Morvandel DB". It is not set as the display name,
    // which the toolkit would append to every window title.
    config::InstallFontSubstitutes();
    plc::RegisterModbusDrivers();
    QApplication::setFont(config::PixelFont("MS Sans Serif", 11));
}

Station::Station() {
    HoofdForm = std::make_unique<THoofdForm>();
    InstelForm = std::make_unique<TInstelForm>();
    InfoForm = std::make_unique<TInfoForm>();
    InfoResForm = std::make_unique<TInfoResForm>();
    SimForm = std::make_unique<TSimForm>();
    HoofdForm->attachWindows(InstelForm.get(), InfoForm.get(), InfoResForm.get(), SimForm.get());
}

Station::~Station() = default;
