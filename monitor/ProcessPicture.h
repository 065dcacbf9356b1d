// The process picture: the drawing of the skid with its live elements. The poll cycle
// hands it one block at a time, right after that block's read succeeded.
#pragma once

#include <QString>
#include <QWidget>
#include <array>
#include <cstdint>

#include "resources/picture/PictureLayout.h"

class QLabel;
class QProgressBar;

namespace a11y {
class Notice;
}
namespace picture {
class PictureAnimation;
class PicturePanel;
class PictureText;
class PictureValueLabel;
}  // namespace picture

class ProcessPicture : public QWidget {
    Q_OBJECT
  public:
    explicit ProcessPicture(QWidget* parent = nullptr);

    // Loads the clip into all twelve animations, each stopped on frame 1.
    // False when the clip cannot be opened ("Cannot open AVI").
    bool loadClip(const QString& path);

    void updateValues(const int32_t* r100);                      // R100..R121, 22 values
    void updateEquipment(const char* f670);                      // F670..F691, 22 flags
    void updateControlSwitches(const char* f610);                // F610..F614, 5 flags
    void updateLevelSwitches(const char* f620, bool simActive);  // F620..F627, 8 flags
    void updateSimulatedLevels(const int32_t* r620);             // R620..R622, 3 values
    void updateHighHigh(const char* f630);                       // F630..F637, 8 flags
    void updateStatus(const char* f100);                         // F100..F121, 22 flags
    void showOfflineLook();
    // The off-line look of one block's elements, for a block whose read failed.
    void showValuesOffline();
    void showEquipmentOffline();
    void showControlSwitchesOffline();
    void showLevelSwitchesOffline(bool simActive);  // the three bars too unless simActive
    void showSimulatedLevelsOffline();
    void showHighHighOffline();
    void showStatusOffline();
    // A stopped PLC: the status label says so instead of the last process state.
    void showPlcStopped();
    // The PLC runs again: "PLC stopped" goes; the next status block that sets a state
    // writes the status anew.
    void clearPlcStopped();

    // The alarm light P105, a momentary push button for the alarm reset.
    QWidget* alarmLight() const;

    // The elements, for the poll cycle's tests and the screenshots.
    QLabel* valueLabel(int index) const;  // 0 = L100 .. 17 = L117
    QProgressBar* bar(picture::Bar which) const { return bars_[which]; }
    picture::PictureAnimation* animation(picture::Anim which) const { return anims_[which]; }
    picture::PicturePanel* equipment(picture::Equipment which) const { return equipment_[which]; }
    picture::PicturePanel* levelSwitch(picture::LevelSwitch which) const {
        return levelSwitches_[which];
    }

  signals:
    void alarmPressed();
    void alarmReleased();

  private:
    void buildDrawing();
    void buildLabels();
    void buildBars();
    void buildAnimations();
    void buildPanels();
    void showDesignLook();
    void setAnimations(picture::Anim first, picture::Anim last, int frame);

    std::array<picture::PictureValueLabel*, picture::kValueLabelCount> values_{};
    std::array<QProgressBar*, picture::kBarCount> bars_{};
    std::array<picture::PictureAnimation*, picture::kAnimCount> anims_{};
    std::array<picture::PicturePanel*, picture::kEquipmentCount> equipment_{};
    std::array<picture::PicturePanel*, picture::kLevelSwitchCount> levelSwitches_{};
    std::array<picture::PicturePanel*, picture::kIndicatorCount> indicators_{};
    picture::PictureText* status_ = nullptr;
    // Tells a screen reader of each alarm raised.
    a11y::Notice* alarmNotice_ = nullptr;
};
