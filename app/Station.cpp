#include "app/Station.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QIcon>

#include "config/EscapeCloses.h"
#include "config/Fonts.h"
#include "info/Info.h"
#include "info/InfoRes.h"
#include "monitor/Hoofd.h"
#include "monitor/MainAccess.h"
#include "monitor/Tabel.h"
#include "plant/PlantNetwork.h"
#include "plc/PlcSession.h"
#include "plc/modbus/ModbusLink.h"
#include "records/JournalWindow.h"
#include "records/RecordStatus.h"
#include "records/Recorder.h"
#include "records/SessionFeed.h"
#include "records/TrendsWindow.h"
#include "settings/Instellingen.h"
#include "simulation/Sim.h"

namespace {

constexpr const char* kDesktopId = "org.toravel.Toravel";

// The icon sizes installed beside the program (<prefix>/share/icons/hicolor), for the title
// bar and the task bar. Null when the program runs from the build tree.
QIcon InstalledIcon() {
    QIcon icon;
    const QDir hicolor(QCoreApplication::applicationDirPath() + "/../share/icons/hicolor");
    for (const QString& size : hicolor.entryList({"*x*"}, QDir::Dirs)) {
        const QString png = hicolor.filePath(size + "/apps/" + kDesktopId + ".png");
        if (QFileInfo::exists(png)) icon.addFile(png);
    }
    return icon;
}

}  // namespace

void InitApplication() {
    QApplication::setApplicationName("Toravel");
    // The station's title is "Skid Morvandel DB". It is not set as the display name,
    // which the toolkit would append to every window title.
    // Lets the desktop match the window to its menu entry and icon.
    QGuiApplication::setDesktopFileName(kDesktopId);
    if (const QIcon icon = InstalledIcon(); !icon.isNull()) QApplication::setWindowIcon(icon);
    config::InstallFontSubstitutes();
    plc::RegisterModbusDrivers();
    QApplication::setFont(config::PixelFont("MS Sans Serif", 11));
}

Station::Station() : Station(plc::SessionOptions{}) {}

Station::Station(const plc::SessionOptions& options) {
    Session = std::make_unique<plc::PlcSession>(options);
    HoofdForm = std::make_unique<THoofdForm>(*Session);
    InstelForm = std::make_unique<TInstelForm>(*Session);
    InfoForm = std::make_unique<TInfoForm>();
    InfoResForm = std::make_unique<TInfoResForm>();
    SimForm = std::make_unique<TSimForm>(*Session);
    HoofdForm->attachWindows(InstelForm.get(), InfoForm.get(), InfoResForm.get(), SimForm.get());
    Recorder = records::StartRecording(*HoofdForm, HoofdForm->dataDir(), [](int index) {
        return EventTexts.at(static_cast<size_t>(index));
    });
    // The record hears what the session read and did; the window only says it closes.
    records::FeedFromSession(*Recorder, *Session);
    QObject::connect(HoofdForm.get(), &THoofdForm::stationClosing, Recorder.get(),
                     &records::Recorder::stationClosed);
    RecordWindows = std::make_unique<records::RecordWindows>(
        records::AddRecordsMenu(*HoofdForm, Recorder.get()));
    PlantNetwork = plant::AttachPlantNetwork(*HoofdForm, *Session, Recorder.get());
    // The Records menu came after the main window gave its menus their mnemonics.
    ApplyMainAccess(*HoofdForm);
    // Every window but the main one closes on Escape.
    for (QWidget* window :
         {static_cast<QWidget*>(InstelForm.get()), static_cast<QWidget*>(InfoForm.get()),
          static_cast<QWidget*>(InfoResForm.get()), static_cast<QWidget*>(SimForm.get()),
          static_cast<QWidget*>(RecordWindows->journal.get()),
          static_cast<QWidget*>(RecordWindows->trends.get())})
        config::CloseOnEscape(window);
}

Station::~Station() {
    // The session's thread ends before the windows and the record it reports to.
    Session->shutdown();
    PlantNetwork.reset();
    RecordWindows.reset();
    SimForm.reset();
    InfoResForm.reset();
    InfoForm.reset();
    InstelForm.reset();
    HoofdForm.reset();
    records::StopRecording(Recorder);
}
