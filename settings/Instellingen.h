// The settings window: the skid's 22 process settings ("Process"), the chart axis
// maxima ("Graphics") and the PLC's run, stop, restart, clear and clock commands
// ("PLC control"). Created once, hidden, at start-up; closing it only hides it.
#pragma once

#include <QString>
#include <QWidget>
#include <array>
#include <optional>

#include "plc/LinkTypes.h"

class QLabel;
class QPushButton;
class QStatusBar;
class QTabWidget;
class QTimeEdit;
class RadioGroup;
class SpinBox;
namespace plc {
class PlcReply;
class PlcSession;
}  // namespace plc

class TInstelForm : public QWidget {
    Q_OBJECT
  public:
    explicit TInstelForm(plc::PlcSession& session, QWidget* parent = nullptr);

    // Window.
    void FormCreate();
    void FormActivate();
    void DoeActief();
    void FormClose();
    QString statusText() const;

    // Process page.
    void TabSheet1Show();
    void BtnLezenClick();
    void LezenInst();
    void BtnWriteClick();
    // The editor of register R(address), address 200..221 but not 214 (see E214).
    SpinBox* E(int address) const;

    // PLC control page.
    void BtnRunClick();
    void BtnStopClick();
    void BtnRestartClick();
    void BtnClearClick();
    void BTNKlockPLCClick();
    void Label126Click();
    // Result of the last run, stop, restart or clear command.
    LinkResult controlResult() const { return controlResult_; }

    // Elements, named as on the drawing board.
    QTabWidget* PageControl1;
    QWidget* TabSheet1;  // "Process"
    QWidget* TabSheet7;  // "Graphics"
    QWidget* TabSheet2;  // "PLC control"
    QStatusBar* StatusBarInst;

    QTimeEdit* E214;
    QLabel* Antwoord3;
    QPushButton* BtnLezen;
    QPushButton* BtnWrite;

    SpinBox* EditScaleMaxTemp;
    SpinBox* EditScaleMaxSew;
    SpinBox* EditScaleMaxRed;
    SpinBox* EditScaleMaxPrs;
    SpinBox* SpinEditFlow;
    SpinBox* SpinEdit1;
    SpinBox* SpinEdit2;
    SpinBox* SpinEdit3;
    SpinBox* SpinEdit4;
    SpinBox* SpinEdit5;

    QLabel* Label126;
    QPushButton* BtnRun;
    QPushButton* BtnStop;
    QPushButton* BtnRestart;
    QPushButton* BtnClear;
    QPushButton* BTNKlockPLC;
    RadioGroup* RadioGroup1;  // "Resorses:"
    RadioGroup* RadioGroup2;  // "Restart:"

  protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void buildProcessPage();
    void buildGraphicsPage();
    void buildPlcPage();
    void setStatusText(const QString& text);
    // The status text of something the operator asked of the PLC over the open connection.
    void showOutcome(const QString& text);
    std::array<SpinBox*, 5> scaleBoxes() const;
    // Shows the time decoding fault of R214 in an error box.
    void reportBadSampleTime();

    // True while the page shows the settings as read over the connection still open.
    bool mayWrite() const;
    void setShownFromPlc(uint64_t connection);
    void showRead(const plc::PlcReply& reply);
    // Asks Yes/No with No as the default button.
    bool confirm(const QString& question);
    // Sends a run, stop, restart or clear command; its result shows when it comes. A command
    // that changes the settings in the PLC takes the permission to write them back.
    void command(plc::PlcReply* reply, bool changesSettings = false);

    plc::PlcSession& session_;
    LinkResult controlResult_ = LINK_OK;
    std::array<SpinBox*, 22> settingBoxes_{};  // index 14 (R214) stays empty
    // The connection the shown settings were read over; 0 when they were not read.
    uint64_t readOver_ = 0;
    bool reading_ = false;
    bool writing_ = false;
    // The connection the status bar last said was there (0: "Connect first!").
    std::optional<uint64_t> guardShown_;
    QLabel* statusPanel_;
};
