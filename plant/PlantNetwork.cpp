/*
 * Adds a "Plant network..." item to the main window's Connection menu and a status-bar panel,
 * reads the [PlantNetwork] settings once at construction, and turns them into a running Publisher
 * through apply(). apply() is the single place where a publisher is created or dropped; the
 * constructor and editSettings() both go through it. The bdSeq helpers are handed to the publisher
 * as callbacks, so each node's bdSeq counter survives a restart of the station. The panel text
 * comes either from the failure messages here or from the publisher's statusChanged signal.
 */
#include "plant/PlantNetwork.h"

#include <QAction>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QStatusBar>

#include "config/RegistryIni.h"
#include "plant/PlantNetworkDialog.h"
#include "plant/Publisher.h"
#include "plc/ChannelSetup.h"
#include "plc/Connect.h"
#include "plc/PlcSession.h"
#include "records/Recorder.h"

namespace plant {

namespace {

// The bdSeq each node used last, per user: "Software\Toravel", [PlantNetwork], BdSeq<node>.
QString BdSeqIdent(const QString& nodeId) {
    return "BdSeq" + nodeId;
}

int LastBdSeq(const QString& nodeId) {
    config::RegistryIni registry(config::kToravelKey);
    bool ok = false;
    const int last =
        registry.readStringOr("PlantNetwork", BdSeqIdent(nodeId), QString()).trimmed().toInt(&ok);
    // Anything that is not a whole number from 0 to 255 counts as "none" (-1), so an edited or
    // corrupt value makes the node start again at 0 rather than fail.
    return ok && last >= 0 && last <= 255 ? last : -1;
}

void KeepBdSeq(const QString& nodeId, int bdSeq) {
    config::RegistryIni registry(config::kToravelKey);
    registry.writeString("PlantNetwork", BdSeqIdent(nodeId), QString::number(bdSeq));
}

QMenu* ConnectionMenu(QMainWindow& main) {
    // Mnemonic ampersands are stripped before comparing, so "&Connection" matches; with no such
    // menu action_ stays null and menuItem() returns null.
    for (QAction* top : main.menuBar()->actions())
        if (QString(top->text()).remove('&') == "Connection") return top->menu();
    return nullptr;
}

}  // namespace

PlantNetwork::PlantNetwork(QMainWindow& mainWindow, plc::PlcSession& session,
                           records::Recorder* recorder, QString iniPath)
    : main_(mainWindow), session_(session), recorder_(recorder), iniPath_(std::move(iniPath)) {
    if (QMenu* menu = ConnectionMenu(main_)) {
        action_ = menu->addAction("Plant network...");
        action_->setObjectName("PlantNetwork1");
        connect(action_, &QAction::triggered, this, &PlantNetwork::editSettings);
    }
    // Hidden until show() gets a non-empty text; added as a permanent widget so transient
    // status-bar messages do not cover it.
    panel_ = new QLabel(main_.statusBar());
    panel_->setObjectName("PlantNetworkStatus");
    panel_->hide();
    main_.statusBar()->addPermanentWidget(panel_);

    const SettingsRead read = ReadPlantSettings(iniPath_);
    if (read.result == SettingsResult::Ok) {
        apply(read.settings);
    } else if (read.result != SettingsResult::NoSection) {
        show("Plant network: not started (" + read.problem + ")", true);
        note("Plant network not started", read.problem);
    }
}

PlantNetwork::~PlantNetwork() {
    // Destroys the publisher explicitly so that its destructor stops the MQTT thread and stores
    // the last bdSeq taken.
    publisher_.reset();
}

void PlantNetwork::show(const QString& text, bool problem) {
    panel_->setText(text);
    panel_->setToolTip(text);
    panel_->setStyleSheet(problem ? "QLabel { color: #A00000; }" : QString());
    // An empty text hides the panel; this is how a disabled network disappears from the status
    // bar.
    panel_->setVisible(!text.isEmpty());
}

void PlantNetwork::note(const QString& text, const QString& details) {
    if (recorder_) recorder_->note(records::EventKind::Connection, text, details);
}

void PlantNetwork::apply(const PlantSettings& settings) {
    // The node of the old settings says goodbye on its own: the window goes on at once.
    if (publisher_) publisher_->letGo();
    publisher_.reset();
    // The settings are kept even when disabled or unusable, so the dialog opens with them next
    // time.
    settings_ = settings;
    if (!settings.enabled) {
        show({}, false);
        return;
    }
    if (const QString problem = CheckPlantSettings(settings); !problem.isEmpty()) {
        show("Plant network: not started (" + problem + ")", true);
        note("Plant network not started", problem);
        return;
    }
    PublisherOptions options;
    options.settings = settings;
    options.software = "Toravel " TORAVEL_VERSION;
    options.lastBdSeq = LastBdSeq;
    options.bdSeqTaken = KeepBdSeq;
    if (!settings.passwordFile.isEmpty()) {
        const PasswordRead password = ReadPasswordFile(settings.passwordFile);
        if (password.result != PasswordResult::Ok) {
            show(password.message, true);
            note("Plant network not started", password.message);
            return;
        }
        options.password = password.password;
    }
    publisher_ = std::make_unique<Publisher>(std::move(options));
    Publisher* p = publisher_.get();
    connect(p, &Publisher::statusChanged, this,
            [this](const QString& text) { show(text, !text.contains(": connected")); });
    // The Publisher constructor may already have set a status before this connect existed, so that
    // status is shown here explicitly.
    show(p->statusText(), true);
    FeedFromStation(*p, session_, recorder_);
}

void PlantNetwork::editSettings() {
    PlantNetworkDialog dialog(settings_, &main_);
    if (dialog.exec() != QDialog::Accepted) return;
    const PlantSettings chosen = dialog.settings();
    // A failed write only warns; the chosen settings are still applied for this run.
    if (WritePlantSettings(iniPath_, chosen) != SettingsResult::Ok)
        QMessageBox::warning(&main_, "Plant network",
                             QString("The settings could not be kept: %1 (%2).")
                                 .arg(SettingsResultText(SettingsResult::WriteFailed), iniPath_));
    // Restarts only when something changed or nothing is running, so OK on unchanged settings
    // after a failure, such as an unreadable password file, retries the start.
    if (chosen == settings_ && publisher_) return;
    apply(chosen);
}

std::unique_ptr<PlantNetwork> AttachPlantNetwork(QMainWindow& mainWindow, plc::PlcSession& session,
                                                 records::Recorder* recorder) {
    return std::make_unique<PlantNetwork>(mainWindow, session, recorder,
                                          QString::fromStdString(plc::SetupFilePath(kSetupFile)));
}

}  // namespace plant
