// The process picture: the drawing of the skid with its live elements. The poll cycle
// hands it one block at a time, right after that block's read succeeded.
#pragma once

#include <QString>
#include <QWidget>
#include <cstdint>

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

    // The alarm light P105, a momentary push button for the alarm reset.
    QWidget* alarmLight() const { return alarmLight_; }

  signals:
    void alarmPressed();
    void alarmReleased();

  private:
    QWidget* alarmLight_ = nullptr;
};
