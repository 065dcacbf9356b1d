#include "monitor/Hoofd.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <algorithm>

#include "config/DataDir.h"
#include "config/RegistryIni.h"
#include "monitor/AutoReconnect.h"
#include "monitor/MainAccess.h"
#include "monitor/ProcessPicture.h"
#include "monitor/Tabel.h"
#include "monitor/ToolbarIcons.h"
#include "monitor/ViewMenu.h"
#include "plc/ChannelSetup.h"
#include "plc/Connect.h"
#include "plc/Link.h"
#include "records/Hooks.h"
#include "skid/SkidMap.h"

namespace {
constexpr const char* kDefaultDataDir = "C:\\Skid\\";
}

void ShowAndRaise(QWidget* window) {
    if (!window) return;
    window->show();
    window->raise();
    window->activateWindow();
}

THoofdForm::THoofdForm(QWidget* parent) : QMainWindow(parent) {
    setObjectName("HoofdForm");
    setWindowTitle(kMainTitle);
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    buildMenu();
    buildToolBar();
    buildStatusBar();
    Panel1 = new ProcessPicture(this);
    AddViewMenu(*this);
    ApplyMainAccess(*this);
    setCentralWidget(Panel1);
    move(0, 0);
    resize(617, 596 + menuBar()->sizeHint().height());

    Timer1 = new QTimer(this);
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, &THoofdForm::Timer1Timer);
    connect(Panel1, &ProcessPicture::alarmPressed, this, &THoofdForm::P105MouseDown);
    connect(Panel1, &ProcessPicture::alarmReleased, this, &THoofdForm::P105MouseUp);
    Timer1->start();

    Reconnect = new AutoReconnect(this);
    connect(Reconnect, &AutoReconnect::progress, this, [this](const QString& text) {
        StatusText = text;
        panels_[0]->setText(text);
    });
    connect(Reconnect, &AutoReconnect::connected, this, &THoofdForm::Reconnected);

    FormCreate();
}

void THoofdForm::buildMenu() {
    QMenuBar* bar = menuBar();
    Exit1 = bar->addAction("Exit");
    QMenu* connection = bar->addMenu("Connection");
    Online1 = connection->addAction("On-line");
    Offline1 = connection->addAction("Off-line");
    connection->addSeparator();
    ConnectionSettings = connection->addAction("Connection settings...");
    Online1->setCheckable(true);
    Offline1->setCheckable(true);
    Instellingen1 = bar->addAction("Settings");
    QMenu* about = bar->addMenu("About");
    if1 = about->addAction("Info");
    Resourses = about->addAction("Resourses and I/O");

    connect(Exit1, &QAction::triggered, this, &THoofdForm::Exit1Click);
    connect(Online1, &QAction::triggered, this, &THoofdForm::Online1Click);
    connect(Offline1, &QAction::triggered, this, &THoofdForm::Offline1Click);
    connect(ConnectionSettings, &QAction::triggered, this, &THoofdForm::ConnectionSettingsClick);
    connect(Instellingen1, &QAction::triggered, this, &THoofdForm::Instellingen1Click);
    connect(if1, &QAction::triggered, this, &THoofdForm::if1Click);
    connect(Resourses, &QAction::triggered, this, &THoofdForm::ResoursesClick);
}

void THoofdForm::buildToolBar() {
    QToolBar* bar = addToolBar("ToolBar1");
    bar->setObjectName("ToolBar1");
    bar->setMovable(false);
    bar->setFloatable(false);
    bar->setFixedHeight(29);
    bar->setIconSize(QSize(23, 23));
    bar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    bar->setContextMenuPolicy(Qt::PreventContextMenu);
    auto add = [bar](const QIcon& icon, const char* hint) {
        QAction* action = bar->addAction(icon, QString());
        action->setToolTip(hint);
        return action;
    };
    bar->addSeparator();
    SBCon = add(toolbar_icons::Connect(), "Connection skid");
    SBdiscon = add(toolbar_icons::Disconnect(), "Connection skid");
    SBVerbOpties = add(toolbar_icons::ConnectionSettings(), "Connections settings");
    SBInstel = add(toolbar_icons::Settings(), "Settings skid");
    SBSim = add(toolbar_icons::SimulationWindow(), "");
    bar->addSeparator();
    SimulatieUit = add(toolbar_icons::SimulationOff(), "Simulatie inschakelen");
    SimulatieAan = add(toolbar_icons::SimulationOn(), "Simulatie uitschakelen");

    connect(SBCon, &QAction::triggered, this, &THoofdForm::Online1Click);
    connect(SBdiscon, &QAction::triggered, this, &THoofdForm::Offline1Click);
    connect(SBVerbOpties, &QAction::triggered, this, &THoofdForm::ConnectionSettingsClick);
    connect(SBInstel, &QAction::triggered, this, &THoofdForm::SBInstelClick);
    connect(SBSim, &QAction::triggered, this, &THoofdForm::SBSimClick);
    connect(SimulatieUit, &QAction::triggered, this, &THoofdForm::SimulatieUitClick);
    connect(SimulatieAan, &QAction::triggered, this, &THoofdForm::SimulatieAanClick);
}

void THoofdForm::buildStatusBar() {
    QStatusBar* bar = statusBar();
    bar->setObjectName("StatusBar1");
    bar->setFixedHeight(16);
    bar->setSizeGripEnabled(false);
    bar->setStyleSheet(
        "QStatusBar { background: #D2E4FF; } QStatusBar::item { border: none; }"
        "QLabel { border: 1px inset #A0B0C8; padding: 0px 2px; }");
    const int widths[4] = {280, 80, 150, 50};
    for (int i = 0; i < 4; ++i) {
        panels_[i] = new QLabel(bar);
        panels_[i]->setObjectName(QString("Panel%1").arg(i));
        if (i < 3) {
            panels_[i]->setFixedWidth(widths[i]);
            bar->addWidget(panels_[i]);
        } else {
            // Wide enough for the longest text it shows, borders and padding included.
            const int text = panels_[i]->fontMetrics().horizontalAdvance("Simulatie is AAN");
            panels_[i]->setMinimumWidth(std::max(widths[i], text + 8));
            bar->addWidget(panels_[i], 1);
        }
    }
}

void THoofdForm::attachWindows(QWidget* settings, QWidget* about, QWidget* resources,
                               QWidget* sim) {
    settingsForm_ = settings;
    aboutForm_ = about;
    resourcesForm_ = resources;
    simForm_ = sim;
}

QStringList THoofdForm::readRegistry() {
    QStringList unreadable;
    config::InvalidDataType error;
    {
        config::RegistryIni zuv(config::kZuvKey);
        QString sim;
        if (zuv.readString("Skid", "Sim", "0", sim, &error))
            SimAllowed = config::SimSwitchFromText(sim);
        else
            unreadable << error.valueName;
    }
    config::RegistryIni toravel(config::kToravelKey);
    registryValueRead_.fill(false);
    size_t index = 0;
    // A value that cannot be read keeps its default and is reported; the rest still loads.
    auto read = [&](const QString& section, const QString& ident, const QString& fallback,
                    QString& out) {
        const size_t i = index++;
        QString value;
        if (!toravel.readString(section, ident, fallback, value, &error)) {
            unreadable << error.valueName;
            return;
        }
        out = value;
        registryValueRead_[i] = true;
    };
    read("Dir", "CommonDir", config::DefaultCommonDir(), CommonDir);
    read("Dir", "DataDir", kDefaultDataDir, DataDir);
    for (int i = 0; i < kEventTextCount; ++i) {
        QString text = DefaultEventText(i);
        read("Events", EventValueName(i), DefaultEventText(i), text);
        EventTexts[static_cast<size_t>(i)] = text.left(kEventTextMaxLength);
    }
    return unreadable;
}

void THoofdForm::FormCreate() {
    // Defaults first, so that a value that cannot be read leaves a sensible one.
    CommonDir = config::DefaultCommonDir();
    DataDir = kDefaultDataDir;
    QStringList problems;
    // Every value that could not be read is named, in one message.
    QStringList unreadable;
    for (const QString& name : readRegistry())
        unreadable << config::InvalidDataType{name}.message();
    if (!unreadable.isEmpty()) problems << unreadable.join('\n');
    if (!Panel1->loadClip(config::ClipPath(CommonDir))) problems << "Cannot open AVI";
    // The channel setup is loaded whatever failed before: without it the station would
    // connect to the built-in skid instead of the PLC the operator has set up.
    const LinkResult setup = LoadChannelSetup();
    SetupUsable = setup == LINK_OK || setup == LINK_ERR_SETUP_NOT_FOUND;
    WasOnline = false;
    SimActive = false;
    MenuAct();
    if (!SetupUsable) {
        // A damaged setup file is neither used nor overwritten: the operator chooses.
        StatusText = QString("Channel setup %1: %2").arg(SetupFileLocation(), LinkMessage(setup));
        panels_[0]->setText(StatusText);
        problems << QString(
                        "The channel setup file %1 cannot be used: %2.\nChoose a setup under "
                        "Connection settings before going on-line.")
                        .arg(SetupFileLocation(), LinkMessage(setup));
    }
    for (const QString& problem : problems) QMessageBox::critical(this, "Error", problem);
}

void THoofdForm::FormClose() {
    Reconnect->stop();
    {
        config::RegistryIni toravel(config::kToravelKey);
        // A CommonDir the station worked out itself (the clip's folder beside the program)
        // is not stored: stored, it would pin the clip to this place after the program moves.
        if (registryValueRead_[0] && toravel.valueExists("Dir", "CommonDir"))
            toravel.writeString("Dir", "CommonDir", CommonDir);
        if (registryValueRead_[1]) toravel.writeString("Dir", "DataDir", DataDir);
        for (int i = 0; i < kEventTextCount; ++i)
            if (registryValueRead_[static_cast<size_t>(i) + 2])
                toravel.writeString("Events", EventValueName(i),
                                    EventTexts[static_cast<size_t>(i)]);
    }
    records::StationClosed();
    if (IsOnline()) {
        QString ignored;
        CloseChannel(this, ignored);
    }
    LinkUnloadDriver(1);
    LinkExit();
}

void THoofdForm::closeEvent(QCloseEvent* event) {
    try {
        FormClose();
    } catch (...) {
    }
    event->accept();
    QCoreApplication::exit(0);
}

void THoofdForm::Exit1Click() {
    Reconnect->stop();
    records::StationClosed();
    if (IsOnline()) {
        QString ignored;
        CloseChannel(this, ignored);
    }
    LinkUnloadDriver(1);
    LinkExit();
    QCoreApplication::exit(0);
}

void THoofdForm::Online1Click() {
    MaakVerbinding();
}

void THoofdForm::Offline1Click() {
    VerbrVerbinding();
}

void THoofdForm::ConnectionSettingsClick() {
    const bool wasOnline = IsOnline();
    // The setup may change under a retry: the operator connects again when done.
    if (!wasOnline) Reconnect->stop();
    const bool chosen = EditChannelSetup(this, StatusText);
    if (chosen) SetupUsable = true;
    if (wasOnline && !IsOnline()) {
        WasOnline = false;
        ShowDisconnected(StatusText);
        return;
    }
    MenuAct();
    panels_[0]->setText(StatusText);
}

void THoofdForm::setPollInterval() {
    if (ChannelSetup.Poll5Seconds != 0) {
        Timer1->setInterval(5000);
        panels_[2]->setText("Run time interval = 5 sec");
    } else {
        Timer1->setInterval(1000);
        panels_[2]->setText("Run time interval = 1 sec");
    }
}

void THoofdForm::MaakVerbinding() {
    Reconnect->stop();
    bool opened = false;
    if (!IsOnline()) {
        if (!SetupUsable) return;  // the menus are disabled; a stray call does nothing
        OpenChannel(this, StatusText);
        records::OnlineCommand(LastResult);
        opened = LastResult == LINK_OK;
    }
    if (opened) {
        // A new connection: the simulation mode and the run state are read afresh.
        SimActive = false;
        WasOnline = false;
        PlcStopped = false;
    }
    MenuAct();
    if (IsOnline()) {
        setPollInterval();
        int32_t local[kRegBufferSize] = {};
        LastResult = LinkReadRegisters(ChannelHandle, skid::blocks::SkidNumber.media,
                                       skid::blocks::SkidNumber.first,
                                       skid::blocks::SkidNumber.count, local);
        if (LastResult == LINK_OK) {
            const unsigned skid = static_cast<uint32_t>(local[0]) & 0xFFFFu;
            panels_[1]->setText(QString("Skid=%1").arg(skid));
            setWindowTitle(QString("Connection with Skid:%1").arg(skid));
            records::SkidNumber(static_cast<int>(skid));
        }
    }
    if (!IsOnline()) {
        // The connect failed, or the PLC went away during the first read: nothing of an
        // earlier connection stays on screen as if it were this one.
        if (opened) StatusText = LostStatusText(LinkCloseReason(ChannelHandle));
        panels_[1]->clear();
        WasOnline = false;
        ShowDisconnected(StatusText);
        if (plc::AutoReconnectOn(ChannelSetup)) {
            Reconnect->start();
            MenuAct();
        }
        return;
    }
    panels_[0]->setText(StatusText);
}

void THoofdForm::VerbrVerbinding() {
    Reconnect->stop();
    // Off-line always ends disconnected: after a drop or a failed connect too, the
    // panel says so instead of keeping an earlier line.
    const bool wasOnline = IsOnline();
    CloseChannel(this, StatusText);
    if (wasOnline) records::OfflineCommand(LastResult);
    WasOnline = false;
    ShowDisconnected(StatusText);
}

void THoofdForm::ShowDisconnected(const QString& status) {
    StatusText = status;
    setWindowTitle(kMainTitle);
    SimActive = false;
    PlcStopped = false;
    MenuAct();
    panels_[0]->setText(StatusText);
}

void THoofdForm::LinkLost() {
    ShowDisconnected(LostStatusText(LinkCloseReason(ChannelHandle)));
    if (plc::AutoReconnectOn(ChannelSetup)) {
        Reconnect->start();
        MenuAct();
    }
}

void THoofdForm::Reconnected(int32_t skidNumber) {
    StatusText = ConnectedStatusText();
    SimActive = false;
    WasOnline = false;
    PlcStopped = false;
    MenuAct();
    setPollInterval();
    const unsigned skid = static_cast<uint32_t>(skidNumber) & 0xFFFFu;
    panels_[1]->setText(QString("Skid=%1").arg(skid));
    setWindowTitle(QString("Connection with Skid:%1").arg(skid));
    panels_[0]->setText(StatusText);
}

MenuActTargets THoofdForm::menuActTargets() const {
    return {SBCon, SBdiscon,     SBVerbOpties, Online1,   Offline1, ConnectionSettings,
            SBSim, SimulatieUit, SimulatieAan, panels_[3]};
}

void THoofdForm::MenuAct() {
    const bool online = IsOnline();
    ApplyMenuAct(menuActTargets(), online);
    // Without a usable setup there is nothing to connect to.
    if (!online && !SetupUsable) Online1->setEnabled(false);
    SBCon->setEnabled(online || SetupUsable);
    // While the station retries by itself, Off-line stops it.
    if (!online && Reconnect->active()) Offline1->setEnabled(true);
}

void THoofdForm::Instellingen1Click() {
    ShowAndRaise(settingsForm_);
}

void THoofdForm::SBInstelClick() {
    ShowAndRaise(settingsForm_);
}

void THoofdForm::if1Click() {
    ShowAndRaise(aboutForm_);
}

void THoofdForm::ResoursesClick() {
    ShowAndRaise(resourcesForm_);
}

void THoofdForm::SBSimClick() {
    if (SimAllowed) ShowAndRaise(simForm_);
}
