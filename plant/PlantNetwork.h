// The plant network on the station: the "Plant network..." item of the Connection menu,
// a status panel of its own on the main window's status bar (shown while the network is
// on, or when its settings cannot be used), and the publisher, which exists only while
// [PlantNetwork] says Enabled=1. Off, nothing of it listens to the session or the record
// and no thread runs.
#pragma once

#include <QObject>
#include <QString>
#include <memory>

#include "plant/PlantSettings.h"

class QAction;
class QLabel;
class QMainWindow;
namespace plc {
class PlcSession;
}
namespace records {
class Recorder;
}

namespace plant {

class Publisher;
struct PublisherOptions;

class PlantNetwork : public QObject {
    Q_OBJECT
  public:
    // Reads the settings from iniPath and starts publishing when they say so.
    PlantNetwork(QMainWindow& mainWindow, plc::PlcSession& session, records::Recorder* recorder,
                 QString iniPath);
    ~PlantNetwork() override;

    // Stops the publisher and starts it anew with these settings when enabled.
    void apply(const PlantSettings& settings);
    // The dialog: on OK the settings are written and applied.
    void editSettings();

    Publisher* publisher() const { return publisher_.get(); }
    QLabel* panel() const { return panel_; }
    QAction* menuItem() const { return action_; }
    const PlantSettings& settings() const { return settings_; }

  private:
    void show(const QString& text, bool problem);
    void note(const QString& text, const QString& details);

    QMainWindow& main_;
    plc::PlcSession& session_;
    records::Recorder* recorder_;
    QString iniPath_;
    PlantSettings settings_;
    QLabel* panel_ = nullptr;
    QAction* action_ = nullptr;
    std::unique_ptr<Publisher> publisher_;
};

// The plant network on the main window, with the setup file in the user's configuration
// folder.
std::unique_ptr<PlantNetwork> AttachPlantNetwork(QMainWindow& mainWindow, plc::PlcSession& session,
                                                 records::Recorder* recorder);

}  // namespace plant
