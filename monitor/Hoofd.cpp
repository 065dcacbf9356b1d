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

#include "config/DataDir.h"
#include "config/RegistryIni.h"
#include "monitor/ProcessPicture.h"
#include "monitor/Tabel.h"
#include "monitor/ToolbarIcons.h"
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
    setWindowTitle("Skid Morvandel");
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    buildMenu();
    buildToolBar();
    buildStatusBar();
    Panel1 = new ProcessPicture(this);
    setCentralWidget(Panel1);
    move(0, 0);
    resize(617, 596 + menuBar()->sizeHint().height());

    Timer1 = new QTimer(this);
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, &THoofdForm::Timer1Timer);
    connect(Panel1, &ProcessPicture::alarmPressed, this, &THoofdForm::P105MouseDown);
    connect(Panel1, &ProcessPicture::alarmReleased, this, &THoofdForm::P105MouseUp);
    Timer1->start();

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
            panels_[i]->setMinimumWidth(widths[i]);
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

bool THoofdForm::readRegistry() {
    config::InvalidDataType error;
    {
        config::RegistryIni zuv(config::kZuvKey);
        QString sim;
        if (!zuv.readString("Skid", "Sim", "0", sim, &error)) {
            QMessageBox::critical(this, "Error", error.message());
            return false;
        }
        SimAllowed = config::SimSwitchFromText(sim);
    }
    config::RegistryIni toravel(config::kToravelKey);
    registryValuesRead_ = 0;
    auto read = [&](const QString& section, const QString& ident, const QString& fallback,
                    QString& out) {
        if (!toravel.readString(section, ident, fallback, out, &error)) return false;
        ++registryValuesRead_;
        return true;
    };
    bool ok = read("Dir", "CommonDir", config::DefaultCommonDir(), CommonDir) &&
              read("Dir", "DataDir", kDefaultDataDir, DataDir);
    for (int i = 0; ok && i < kEventTextCount; ++i) {
        QString text;
        ok = read("Events", EventValueName(i), DefaultEventText(i), text);
        if (ok) EventTexts[static_cast<size_t>(i)] = text.left(kEventTextMaxLength);
    }
    if (!ok) QMessageBox::critical(this, "Error", error.message());
    return ok;
}

void THoofdForm::FormCreate() {
    // Defaults first, so that a creation step that fails leaves sensible values.
    CommonDir = config::DefaultCommonDir();
    DataDir = kDefaultDataDir;
    if (!readRegistry()) return;
    if (!Panel1->loadClip(config::ClipPath(CommonDir))) {
        QMessageBox::critical(this, "Error", "Cannot open AVI");
        // The channel setup is still loaded: without it the station would connect to
        // the built-in skid instead of the PLC the operator has set up.
        LoadChannelSetup();
        return;
    }
    LoadChannelSetup();
    WasOnline = false;
    SimActive = false;
    MenuAct();
}

void THoofdForm::FormClose() {
    {
        config::RegistryIni toravel(config::kToravelKey);
        int left = registryValuesRead_;
        // A CommonDir the station worked out itself (the clip's folder beside the program)
        // is not stored: stored, it would pin the clip to this place after the program moves.
        if (left-- > 0 && toravel.valueExists("Dir", "CommonDir"))
            toravel.writeString("Dir", "CommonDir", CommonDir);
        if (left-- > 0) toravel.writeString("Dir", "DataDir", DataDir);
        for (int i = 0; i < kEventTextCount && left-- > 0; ++i)
            toravel.writeString("Events", EventValueName(i), EventTexts[static_cast<size_t>(i)]);
    }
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
    EditChannelSetup(this, StatusText);
    panels_[0]->setText(StatusText);
}

void THoofdForm::MaakVerbinding() {
    if (!IsOnline()) {
        OpenChannel(this, StatusText);
        records::OnlineCommand(LastResult);
    }
    MenuAct();
    if (IsOnline()) {
        if (ChannelSetup.Poll5Seconds != 0) {
            Timer1->setInterval(5000);
            panels_[2]->setText("Run time interval = 5 sec");
        } else {
            Timer1->setInterval(1000);
            panels_[2]->setText("Run time interval = 1 sec");
        }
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
    panels_[0]->setText(StatusText);
}

void THoofdForm::VerbrVerbinding() {
    if (IsOnline()) {
        CloseChannel(this, StatusText);
        records::OfflineCommand(LastResult);
        setWindowTitle("Skid Morvandel");
    }
    MenuAct();
    panels_[0]->setText(StatusText);
}

MenuActTargets THoofdForm::menuActTargets() const {
    return {SBCon, SBdiscon,     SBVerbOpties, Online1,   Offline1, ConnectionSettings,
            SBSim, SimulatieUit, SimulatieAan, panels_[3]};
}

void THoofdForm::MenuAct() {
    ApplyMenuAct(menuActTargets(), IsOnline());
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
