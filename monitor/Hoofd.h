// The main window: menu bar, toolbar, status bar, the process picture and the poll timer.
#pragma once

#include <QMainWindow>
#include <QString>
#include <QStringList>
#include <array>

#include "monitor/MenuAct.h"
#include "plc/LinkTypes.h"

class AutoReconnect;
class QAction;
class QLabel;
class QTimer;
class ProcessPicture;

class THoofdForm : public QMainWindow {
    Q_OBJECT
  public:
    explicit THoofdForm(QWidget* parent = nullptr);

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
    // The disconnected state with the given panel 0 text: title restored, menus and
    // toolbar disconnected, simulation mode unknown.
    void ShowDisconnected(const QString& status);
    // Run by the first tick that finds the channel closed without a disconnect command.
    void LinkLost();
    // A reconnect attempt handed over an open channel.
    void Reconnected(int32_t skidNumber);

    // Commands that show the other windows.
    void Instellingen1Click();
    void SBInstelClick();
    void if1Click();
    void ResoursesClick();
    void SBSimClick();

    // Poll cycle, simulation switch and alarm reset.
    void Timer1Timer();
    void SetToolBar();
    void SimulatieUitClick();
    void SimulatieAanClick();
    // The write's result; off-line nothing is written (LINK_ERR_NOT_OPEN).
    LinkResult WrFlag(int address, uint8_t value);
    void P105MouseDown();
    void P105MouseUp();

    // Main window state.
    QString CommonDir;
    QString DataDir;
    bool SimAllowed = false;
    QString StatusText;
    bool WasOnline = false;
    bool SimActive = false;
    // The PLC reported that its program is stopped (last online tick).
    bool PlcStopped = false;
    // False while the channel setup file is damaged and the operator has not chosen a
    // setup: On-line stays disabled.
    bool SetupUsable = true;
    AutoReconnect* Reconnect;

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
    QTimer* Timer1;
    ProcessPicture* Panel1;

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    void buildMenu();
    void buildToolBar();
    void buildStatusBar();
    // Reads the registry values; returns the names of those that could not be read.
    QStringList readRegistry();
    MenuActTargets menuActTargets() const;
    void setPollInterval();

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
