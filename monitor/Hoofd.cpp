#include "monitor/Hoofd.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QStatusBar>
#include <QToolBar>
#include <algorithm>

#include "config/DataDir.h"
#include "config/RegistryIni.h"
#include "monitor/MainAccess.h"
#include "monitor/ProcessPicture.h"
#include "monitor/Tabel.h"
#include "monitor/ToolbarIcons.h"
#include "monitor/ViewMenu.h"
#include "plc/Connect.h"
#include "plc/Link.h"
#include "plc/PlcSession.h"

namespace {
constexpr const char* kDefaultDataDir = "C:\\Skid\\";
}

void ShowAndRaise(QWidget* window) {
    if (!window) return;
    window->show();
    window->raise();
    window->activateWindow();
}

THoofdForm::THoofdForm(plc::PlcSession& session, QWidget* parent)
    : QMainWindow(parent), session_(session) {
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
    // The toolbar (29), the picture and the status bar below the menu bar.
    resize(617,
           29 + Panel1->height() + statusBar()->maximumHeight() + menuBar()->sizeHint().height());

    // The session ticks by its own clock; each tick it has read comes here whole.
    connect(&session_, &plc::PlcSession::tickReady, this, &THoofdForm::Timer1Timer);
    connect(&session_, &plc::PlcSession::statusChanged, this, &THoofdForm::linkStatus);
    connect(Panel1, &ProcessPicture::alarmPressed, this, &THoofdForm::P105MouseDown);
    connect(Panel1, &ProcessPicture::alarmReleased, this, &THoofdForm::P105MouseUp);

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
    // As high as its panels' text with descenders (p, comma), borders and the bar's own
    // spacing, at least the 16 pixels it was drawn with.
    bar->setFixedHeight(std::max(16, bar->sizeHint().height()));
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
    LinkSetup channelSetup{};
    QString setupProblem;
    const LinkResult setup = LoadChannelSetup(channelSetup, &setupProblem);
    session_.setSetup(channelSetup);
    // Only a setup file that does not exist stands for the built-in skid.
    SetupUsable = setup == LINK_OK || setup == LINK_ERR_SETUP_NOT_FOUND;
    SimActive = false;
    MenuAct();
    if (!SetupUsable) {
        // A damaged setup file is neither used nor overwritten: the operator chooses.
        const QString why = setupProblem.isEmpty() ? LinkMessage(setup) : setupProblem;
        StatusText = QString("Channel setup %1: %2").arg(SetupFileLocation(), why);
        setPanel0(StatusText);
        problems << QString(
                        "The channel setup file %1 cannot be used: %2.\nChoose a setup under "
                        "Connection settings before going on-line.")
                        .arg(SetupFileLocation(), why);
    }
    for (const QString& problem : problems) QMessageBox::critical(this, "Error", problem);
}

void THoofdForm::FormClose() {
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
    shutDownSession();
}

void THoofdForm::shutDownSession() {
    if (closed_) return;  // closing the window after Exit comes here a second time
    closed_ = true;
    emit stationClosing();
    // Closes an open channel and shuts the library down on the session's thread; a call
    // still waiting for a silent PLC is not waited for.
    session_.shutdown();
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
    shutDownSession();
    QCoreApplication::exit(0);
}

bool THoofdForm::isOnline() const {
    return session_.isOnline();
}

void THoofdForm::Online1Click() {
    MaakVerbinding();
}

void THoofdForm::Offline1Click() {
    VerbrVerbinding();
}

void THoofdForm::ConnectionSettingsClick() {
    if (session_.isOnline()) {
        // The dialog is not shown while connected; Yes disconnects.
        if (AskDisconnectForSetup(this)) VerbrVerbinding();
        return;
    }
    // The setup may change under a retry: the operator connects again when done.
    if (session_.status().state != plc::LinkState::Closed) session_.close();
    LinkSetup setup = session_.setup();
    const bool chosen = EditChannelSetup(this, setup, StatusText);
    session_.setSetup(setup);
    if (chosen) SetupUsable = true;
    MenuAct();
    setPanel0(StatusText);
}

void THoofdForm::setPollInterval(bool fiveSeconds) {
    panels_[2]->setText(fiveSeconds ? "Run time interval = 5 sec" : "Run time interval = 1 sec");
}

void THoofdForm::setPanel0(const QString& text) {
    // The panel is 280 pixels wide; a longer text ("Reconnect attempt 2 failed: No response
    // from PLC (timeout), channel closed") is read whole in its tool tip.
    panels_[0]->setText(text);
    panels_[0]->setToolTip(text);
}

void THoofdForm::MaakVerbinding() {
    // The menus are disabled without a usable setup; a stray call does nothing.
    if (!session_.isOnline() && !SetupUsable) return;
    if (!session_.isOnline()) setPanel0("Connecting to the PLC...");
    // The outcome comes back as a change of the link's state (linkStatus).
    session_.open();
    MenuAct();
}

void THoofdForm::VerbrVerbinding() {
    // Off-line always ends disconnected, also while connecting or retrying; the session
    // turns Closed at once and the disconnect's own result follows.
    plc::PlcReply* reply = session_.close();
    connect(reply, &plc::PlcReply::finished, this, [this, reply] {
        if (reply->result() != LINK_OK && !session_.isOnline())
            setPanel0(StatusText = ResultText(reply->result(), "Disconnect : "));
    });
}

void THoofdForm::showDisconnected(const QString& status) {
    StatusText = status;
    setWindowTitle(kMainTitle);
    SimActive = false;
    PlcStopped = false;
    MenuAct();
    setPanel0(StatusText);
}

void THoofdForm::showConnected(const plc::SessionStatus& status) {
    // A new connection: the simulation mode and the run state are read afresh.
    SimActive = false;
    PlcStopped = false;
    StatusText = ConnectedStatusText(status);
    MenuAct();
    setPollInterval(status.poll5Seconds);
    if (status.skidNumber) {
        const unsigned skid = static_cast<uint32_t>(*status.skidNumber) & 0xFFFFu;
        panels_[1]->setText(QString("Skid=%1").arg(skid));
        setWindowTitle(QString("Connection with Skid:%1").arg(skid));
    }
    setPanel0(StatusText);
}

void THoofdForm::linkStatus(const plc::SessionStatus& status) {
    using plc::StatusCause;
    switch (status.cause) {
        case StatusCause::Connecting:
            MenuAct();
            break;
        case StatusCause::Opened:
        case StatusCause::Reconnected:
            showConnected(status);
            break;
        case StatusCause::OpenFailed:
            // Nothing of an earlier connection stays on screen as if it were this one.
            panels_[1]->clear();
            showDisconnected(ResultText(status.result, "Connection : "));
            break;
        case StatusCause::Closed:
            showDisconnected("Disconnected");
            break;
        case StatusCause::Lost:
            showDisconnected(LostStatusText(status.result));
            break;
        case StatusCause::Reconnecting:
        case StatusCause::ReconnectFailed:
            StatusText = ReconnectStatusText(status);
            MenuAct();
            setPanel0(StatusText);
            break;
        case StatusCause::ShutDown:
            break;
    }
}

MenuActTargets THoofdForm::menuActTargets() const {
    return {SBCon, SBdiscon,     SBVerbOpties, Online1,   Offline1, ConnectionSettings,
            SBSim, SimulatieUit, SimulatieAan, panels_[3]};
}

void THoofdForm::MenuAct() {
    const plc::LinkState state = session_.status().state;
    const bool online = plc::IsOpen(state);
    ApplyMenuAct(menuActTargets(), online);
    // Without a usable setup there is nothing to connect to; while connecting, On-line
    // has been chosen already.
    if (!online && (!SetupUsable || state == plc::LinkState::Connecting))
        Online1->setEnabled(false);
    SBCon->setEnabled(online || (SetupUsable && state != plc::LinkState::Connecting));
    // While the station connects or retries by itself, Off-line stops it.
    if (state == plc::LinkState::Connecting || state == plc::LinkState::Reconnecting)
        Offline1->setEnabled(true);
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
