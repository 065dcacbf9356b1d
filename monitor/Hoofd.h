// The main window: menu bar, toolbar, status bar and the process picture. The PLC session
// it is handed owns the channel; the window asks it to connect, disconnect and write, and
// shows what each tick and each change of the link's state bring.
#pragma once

#include <QMainWindow>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>

#include "monitor/MenuAct.h"
#include "plc/SessionTypes.h"

class QAction;
class QLabel;
class ProcessPicture;
namespace plc {
class PlcSession;
}

class THoofdForm : public QMainWindow {
    Q_OBJECT
  public:
    explicit THoofdForm(plc::PlcSession& session, QWidget* parent = nullptr);

    // The windows that the menu and toolbar commands show (created after this one).
    void attachWindows(QWidget* settings, QWidget* about, QWidget* resources, QWidget* sim);

    // Creation and shut-down.
    void FormCreate();
    void FormClose();
    void Exit1Click();

    // Connection commands.
    void Online1Click();
    void Offline1Click();
    void ConnectionSettingsClick();
    void MaakVerbinding();
    void VerbrVerbinding();
    void MenuAct();

    // Commands that show the other windows.
    void Instellingen1Click();
    void SBInstelClick();
    void if1Click();
    void ResoursesClick();
    void SBSimClick();

    // Poll cycle: applies one tick as the session read it.
    void Timer1Timer(const plc::TickPtr& tick);
    // Shows the simulation mode as read from F600 (unknown: nothing claimed).
    void SetToolBar(std::optional<bool> mode);
    void SimulatieUitClick();
    void SimulatieAanClick();
    // Asks the session to write one flag; off-line nothing is asked. origin names the
    // command in the journal.
    void WrFlag(int address, uint8_t value, const char* origin = "");
    void P105MouseDown();
    void P105MouseUp();

    // What the window shows and knows.
    bool isOnline() const;
    const QString& statusText() const { return StatusText; }
    bool simAllowed() const { return SimAllowed; }
    bool simActive() const { return SimActive; }
    bool plcStopped() const { return PlcStopped; }
    bool setupUsable() const { return SetupUsable; }
    const QString& commonDir() const { return CommonDir; }
    const QString& dataDir() const { return DataDir; }

    // Elements, named as on the drawing board.
    QAction* Exit1;
    QAction* Online1;
    QAction* Offline1;
    QAction* ConnectionSettings;
    QAction* Instellingen1;
    QAction* if1;
    QAction* Resourses;
    QAction* SBCon;
    QAction* SBdiscon;
    QAction* SBVerbOpties;
    QAction* SBInstel;
    QAction* SBSim;
    QAction* SimulatieUit;
    QAction* SimulatieAan;
    QLabel* panel(int index) const { return panels_[index]; }
    ProcessPicture* Panel1;

  signals:
    // The station is closing (window closed or Exit): the record says so before the
    // channel closes.
    void stationClosing();

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    void buildMenu();
    void buildToolBar();
    void buildStatusBar();
    // Reads the registry values; returns the names of those that could not be read.
    QStringList readRegistry();
    MenuActTargets menuActTargets() const;
    void setPollInterval(bool fiveSeconds);
    // The session's report of the link's state.
    void linkStatus(const plc::SessionStatus& status);
    // The disconnected state with the given panel 0 text: title restored, menus and
    // toolbar disconnected, simulation mode unknown.
    void showDisconnected(const QString& status);
    // The channel opened (by On-line or by the session's own reconnect).
    void showConnected(const plc::SessionStatus& status);
    void setPanel0(const QString& text);
    void setSimulation(bool on);
    void shutDownSession();

    plc::PlcSession& session_;
    QString CommonDir;
    QString DataDir;
    bool SimAllowed = false;
    QString StatusText;
    bool SimActive = false;
    // The PLC reported that its program is stopped (last picture tick).
    bool PlcStopped = false;
    // False while the channel setup file is damaged and the operator has not chosen a
    // setup: On-line stays disabled.
    bool SetupUsable = true;
    bool closed_ = false;

    QLabel* panels_[4];
    QWidget* settingsForm_ = nullptr;
    QWidget* aboutForm_ = nullptr;
    QWidget* resourcesForm_ = nullptr;
    QWidget* simForm_ = nullptr;
    // Which of the 52 values of "Software\Toravel" (CommonDir, DataDir, EventTxt0..49, in
    // that order) were read at creation. Closing writes back only those, so a value that
    // could not be read is never overwritten by a default.
    std::array<bool, 52> registryValueRead_{};
};

// The main window's title while no channel is open.
inline constexpr const char* kMainTitle = "Skid Morvandel";

// Brings a window on screen, modeless, and to the front.
void ShowAndRaise(QWidget* window);
